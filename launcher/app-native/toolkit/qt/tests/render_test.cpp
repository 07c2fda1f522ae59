#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QTextLayout>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "tarvik/ui/qt/raster.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::ui::qt {
namespace {

using testing::Harness;

const Color kBackground = Color::hex(0x0e0e12);

QtTextSystem& text_system() {
  static QtTextSystem* ts = new QtTextSystem();
  return *ts;
}

QImage draw_into_image(Harness& h, Size size, float scale) {
  const DisplayList& list = h.draw();
  return render_image(list, size, scale, kBackground);
}

// Draws two lines of text at scale 1 (twice, which must give the same ink) and at
// scale 2, which must lay out the same logical boxes; returns both inked boxes.
std::pair<QRect, QRect> ink_at_scales_one_and_two(QtTextSystem& ts) {
  Harness h(Size{240, 120}, &ts);
  auto view = [] {
    return Element(column(text("Hello launcher").size(16), text("Second line of text").size(12)).spacing(6).padding(10));
  };
  h.view(view());
  const Node layout_1 = h.layout();
  QImage one = draw_into_image(h, {240, 120}, 1);
  QImage again = draw_into_image(h, {240, 120}, 1);
  QRect ink1 = ink_bounds(one, to_qcolor(kBackground));
  EXPECT_EQ(ink1, ink_bounds(again, to_qcolor(kBackground)));
  h.view(view());
  EXPECT_EQ(dump_layout(h.layout()), dump_layout(layout_1));
  QImage two = draw_into_image(h, {240, 120}, 2);
  return {ink1, ink_bounds(two, to_qcolor(kBackground))};
}

TEST(HeadlessRender, ColumnOfTwoTextsHasStableInkThatDoublesAtScaleTwo) {
  ASSERT_FALSE(embedded_fonts().empty()) << "the font packages were not there at build time; run scripts/setup.sh";
  QtTextSystem& ts = text_system();
  ASSERT_EQ(ts.fallback_family(), "");
  EXPECT_EQ(QFontInfo(ts.qfont(ts.default_font(), 16)).family(), QStringLiteral("Golos Text"));
  auto [ink1, ink2] = ink_at_scales_one_and_two(ts);
  ASSERT_FALSE(ink1.isEmpty());
  ASSERT_FALSE(ink2.isEmpty());
  // The built-in face is drawn unhinted, so the inked box is twice as large; its edges
  // may move by the one device pixel that antialiasing half covers.
  EXPECT_NEAR(ink2.width(), 2 * ink1.width(), 1);
  EXPECT_NEAR(ink2.height(), 2 * ink1.height(), 1);
  EXPECT_NEAR(ink2.left(), 2 * ink1.left(), 1);
  EXPECT_NEAR(ink2.top(), 2 * ink1.top(), 1);
}

TEST(HeadlessRender, WithoutTheBuiltInFontsTextIsDrawnInTheSystemFace) {
  static QtTextSystem* fallback = new QtTextSystem(std::vector<EmbeddedFont>{});
  ASSERT_NE(fallback->fallback_family(), "");
  EXPECT_EQ(fallback->default_font().family, fallback->fallback_family());
  // Asking for a built-in family by name gets the system face too.
  QFont asked = fallback->qfont(Font{"Pixelify Sans", 600, false}, 16);
  EXPECT_EQ(asked.families(), QStringList{QString::fromStdString(fallback->fallback_family())});
  auto [ink1, ink2] = ink_at_scales_one_and_two(*fallback);
  ASSERT_FALSE(ink1.isEmpty());
  ASSERT_FALSE(ink2.isEmpty());
  // A system face may snap its outlines to whole pixels at each size, so the doubled
  // box may differ from twice the first by a few pixels, up to a fifth of its size.
  auto near_double = [](int two, int one) { return std::abs(two - 2 * one) <= std::max(3, one / 5); };
  EXPECT_PRED2(near_double, ink2.width(), ink1.width());
  EXPECT_PRED2(near_double, ink2.height(), ink1.height());
  EXPECT_PRED2(near_double, ink2.left(), ink1.left());
  EXPECT_PRED2(near_double, ink2.top(), ink1.top());
}

// The pixel face's "fi" and "fl" ligatures are as wide as a lone "f" and read as another
// letter in headings ("Your first profile"): letters are drawn one by one.
TEST(HeadlessRender, ThePixelFaceDrawsLettersOneByOne) {
  ASSERT_FALSE(embedded_fonts().empty()) << "the font packages were not there at build time; run scripts/setup.sh";
  const QFont face = text_system().qfont(Font{"Pixelify Sans", 600, false}, 48);
  auto glyphs_drawn = [&](const QString& text) {
    QTextLayout layout(text, face);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype count = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) count += run.glyphIndexes().size();
    return count;
  };
  for (const char* word : {"first", "profile", "offline"}) {
    const QString text = QString::fromLatin1(word);
    EXPECT_EQ(glyphs_drawn(text), text.size()) << word;
  }
}

// Renders a display list made by `draw` into a 100 x 100 image on black.
template <class F>
QImage paint(F&& draw, float scale = 1) {
  DisplayList list(text_system());
  draw(list);
  return render_image(list, Size{100, 100}, scale, Color::black());
}

QColor at(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)); }

TEST(RasterBackend, RoundedCornerBorderAndShadow) {
  QImage img = paint([](DisplayList& l) {
    l.fill_quad(Quad{{10, 10, 80, 80}, Border{Color::hex(0x00ff00), 2, Radius{20, 0, 0, 0}}, {}},
                Background{Color::white()});
  });
  EXPECT_EQ(at(img, 11, 11), QColor(Qt::black));  // cut away by the top-left radius
  EXPECT_EQ(at(img, 88, 11).green(), 255);        // square top-right corner: border
  EXPECT_EQ(at(img, 88, 11).red(), 0);
  EXPECT_EQ(at(img, 50, 50), QColor(Qt::white));
  EXPECT_EQ(at(img, 20, 20), QColor(Qt::white));  // inside the arc and its border
  EXPECT_EQ(at(img, 16, 16).green(), 255);         // on the rounded border
  EXPECT_EQ(at(img, 50, 10).green(), 255);        // top edge border
  EXPECT_EQ(at(img, 50, 12), QColor(Qt::white));

  QImage shadowed = paint([](DisplayList& l) {
    l.fill_quad(Quad{{30, 30, 40, 40}, {}, Shadow{Color::white(), {0, 0}, 8}}, Background{Color::transparent()});
  });
  EXPECT_GT(at(shadowed, 50, 27).red(), 0);                           // blurred beyond the edge
  EXPECT_LT(at(shadowed, 50, 27).red(), at(shadowed, 50, 50).red());  // fading outwards
  EXPECT_EQ(at(shadowed, 50, 2), QColor(Qt::black));
}

TEST(RasterBackend, GradientAngleZeroRunsFromTheBottomUp) {
  QImage img = paint([](DisplayList& l) {
    l.fill_quad(Quad{{0, 0, 100, 100}, {}, {}},
                Background{LinearGradient{0.f, {{0.f, Color::hex(0xff0000)}, {1.f, Color::hex(0x0000ff)}}}});
  });
  EXPECT_GT(at(img, 50, 98).red(), 240);  // stop 0 at the bottom edge
  EXPECT_GT(at(img, 50, 1).blue(), 240);  // stop 1 at the top edge
  EXPECT_NEAR(at(img, 10, 50).red(), at(img, 90, 50).red(), 1);  // no change across

  QImage across = paint([](DisplayList& l) {
    l.fill_quad(Quad{{0, 0, 100, 100}, {}, {}},
                Background{LinearGradient{std::numbers::pi_v<float> / 2,
                                          {{0.f, Color::hex(0xff0000)}, {1.f, Color::hex(0x0000ff)}}}});
  });
  EXPECT_GT(at(across, 1, 50).red(), 240);  // pi/2: left to right
  EXPECT_GT(at(across, 98, 50).blue(), 240);
}

TEST(RasterBackend, ClipLayerAndScaleAboutTheCentre) {
  QImage clipped = paint([](DisplayList& l) {
    l.with_layer(Rectangle{0, 0, 50, 100}, [&] { l.fill_quad(Quad{{0, 0, 100, 100}, {}, {}}, Background{Color::white()}); });
    l.fill_quad(Quad{{90, 90, 10, 10}, {}, {}}, Background{Color::hex(0xff0000)});  // after the layer: not clipped
  });
  EXPECT_EQ(at(clipped, 49, 10), QColor(Qt::white));
  EXPECT_EQ(at(clipped, 50, 10), QColor(Qt::black));
  EXPECT_EQ(at(clipped, 95, 95), QColor(Qt::red));

  // A 0.97 scale about the centre of a 100 x 100 quad pulls each edge in by 1.5 px.
  QImage scaled = paint([](DisplayList& l) {
    l.with_transformation(Transformation::scale_about({50, 50}, 0.97f),
                          [&] { l.fill_quad(Quad{{0, 0, 100, 100}, {}, {}}, Background{Color::white()}); });
  });
  EXPECT_EQ(at(scaled, 0, 50), QColor(Qt::black));
  EXPECT_EQ(at(scaled, 99, 50), QColor(Qt::black));
  EXPECT_EQ(at(scaled, 50, 0), QColor(Qt::black));
  EXPECT_EQ(at(scaled, 2, 50), QColor(Qt::white));
  EXPECT_EQ(at(scaled, 97, 50), QColor(Qt::white));
  EXPECT_GT(at(scaled, 1, 50).red(), 0);  // the half-covered pixel
  EXPECT_LT(at(scaled, 1, 50).red(), 255);
}

TEST(RasterBackend, SvgIsRecolouredAndImagesFollowFilterAndOpacity) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
      R"(<rect x="0" y="0" width="5" height="10" fill="#123456"/></svg>)";
  Svg icon = Svg::from_data(svg);
  QImage img = paint([&](DisplayList& l) { l.draw_svg(icon, Rectangle{0, 0, 100, 100}, Color::hex(0x00ff00), 1.f); });
  EXPECT_EQ(at(img, 25, 50), QColor(0, 255, 0));  // painted part takes the colour
  EXPECT_EQ(at(img, 75, 50), QColor(Qt::black));  // unpainted part stays empty

  // A 2 x 1 picture stretched to 100 x 100: nearest keeps a hard edge in the middle.
  Image pic = Image::from_rgba(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
  QImage nearest = paint([&](DisplayList& l) {
    l.draw_image(pic, Rectangle{0, 0, 100, 100}, ImageStyle{FilterMethod::Nearest, 1.f, {}, {0, 0, 100, 100}});
  });
  EXPECT_EQ(at(nearest, 48, 50), QColor(Qt::red));
  EXPECT_EQ(at(nearest, 52, 50), QColor(Qt::blue));
  QImage faded = paint([&](DisplayList& l) {
    l.draw_image(pic, Rectangle{0, 0, 100, 100}, ImageStyle{FilterMethod::Linear, 0.5f, {}, {0, 0, 50, 100}});
  });
  EXPECT_NEAR(at(faded, 10, 50).red(), 128, 2);  // half opacity over black
  EXPECT_EQ(at(faded, 75, 50), QColor(Qt::black));  // clipped off

  // A picture whose pixel count does not match its size is drawn as nothing.
  Image bad = Image::from_rgba(100, 100, {1, 2, 3});
  EXPECT_EQ(bad.width, 0);
}

TEST(RasterBackend, RepaintingOnlyTheDamageGivesTheSameImage) {
  auto frame = [](Color hover) {
    return [hover](DisplayList& l) {
      l.fill_quad(Quad{{10, 10, 30, 30}, Border{{}, 0, Radius::all(6)}, {}}, Background{Color::hex(0x334455)});
      l.fill_quad(Quad{{60, 60, 30, 30}, Border{{}, 0, Radius::all(6)}, {}}, Background{hover});
    };
  };
  DisplayList a(text_system()), b(text_system());
  frame(Color::hex(0x445566))(a);
  frame(Color::hex(0x99aabb))(b);
  auto dmg = damage(a, b);
  ASSERT_EQ(dmg.size(), 1u);
  EXPECT_TRUE(dmg[0].intersects(Rectangle{60, 60, 30, 30}));
  EXPECT_FALSE(dmg[0].intersects(Rectangle{10, 10, 30, 30}));

  RasterBackend backend;
  QImage incremental(100, 100, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&incremental);
    backend.paint(p, a, 1, Color::black());
    backend.paint(p, b, 1, Color::black(), &dmg);
  }
  QImage full = render_image(b, Size{100, 100}, 1, Color::black());
  EXPECT_EQ(incremental, full);
  EXPECT_TRUE(damage(b, b).empty());
}

TEST(QtTextSystem, MeasuresWithACacheAndWraps) {
  QtTextSystem& ts = text_system();
  TextSpec spec;
  spec.content = "Play any version";
  spec.size = 16;
  auto a = ts.layout(spec);
  auto b = ts.layout(spec);
  EXPECT_EQ(a, b);  // the second one comes from the cache
  EXPECT_GT(a->min_bounds().width, 50);
  EXPECT_FLOAT_EQ(a->min_bounds().height, std::round(1.3f * 16));
  spec.bounds = Size{60, kInfinity};
  auto wrapped = ts.layout(spec);
  EXPECT_GT(wrapped->line_count(), 1u);
  EXPECT_LE(wrapped->min_bounds().width, 60);
  spec.wrapping = Wrapping::None;
  EXPECT_EQ(ts.layout(spec)->line_count(), 1u);
}

}  // namespace
}  // namespace tarvik::ui::qt
