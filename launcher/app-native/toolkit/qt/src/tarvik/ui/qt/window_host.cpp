#include "tarvik/ui/qt/window_host.h"

#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <algorithm>
#include <QCursor>
#include <QScreen>
#include <map>
#include <mutex>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tarvik/ui/qt/runtime.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/qt/window_renderer.h"

namespace tarvik::ui::qt {

namespace {

std::map<WindowId, WindowHost*>& hosts() {
  static std::map<WindowId, WindowHost*> map;
  return map;
}

mouse::Button button_of(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return mouse::Button::Left;
    case Qt::RightButton: return mouse::Button::Right;
    case Qt::MiddleButton: return mouse::Button::Middle;
    case Qt::BackButton: return mouse::Button::Back;
    case Qt::ForwardButton: return mouse::Button::Forward;
    default: return mouse::Button::Other;
  }
}

keyboard::Modifiers modifiers_of(Qt::KeyboardModifiers m) {
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier),
          m.testFlag(Qt::MetaModifier)};
}

keyboard::Named named_of(int key) {
  using N = keyboard::Named;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return N::Enter;
    case Qt::Key_Space: return N::Space;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return N::Tab;
    case Qt::Key_Escape: return N::Escape;
    case Qt::Key_Backspace: return N::Backspace;
    case Qt::Key_Delete: return N::Delete;
    case Qt::Key_Insert: return N::Insert;
    case Qt::Key_Up: return N::ArrowUp;
    case Qt::Key_Down: return N::ArrowDown;
    case Qt::Key_Left: return N::ArrowLeft;
    case Qt::Key_Right: return N::ArrowRight;
    case Qt::Key_Home: return N::Home;
    case Qt::Key_End: return N::End;
    case Qt::Key_PageUp: return N::PageUp;
    case Qt::Key_PageDown: return N::PageDown;
    case Qt::Key_Shift: return N::Shift;
    case Qt::Key_Control: return N::Control;
    case Qt::Key_Alt: return N::Alt;
    case Qt::Key_Meta: return N::Super;
    default: break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    return static_cast<N>(static_cast<int>(N::F1) + (key - Qt::Key_F1));
  }
  return N::None;
}

keyboard::Key key_of(const QKeyEvent* e) {
  keyboard::Named n = named_of(e->key());
  if (n != keyboard::Named::None) return keyboard::Key::named_key(n);
  return keyboard::Key::character(e->text().toStdString());
}

Qt::CursorShape shape_of(mouse::Interaction i) {
  using I = mouse::Interaction;
  switch (i) {
    case I::Pointer: return Qt::PointingHandCursor;
    case I::Grab: return Qt::OpenHandCursor;
    case I::Grabbing: return Qt::ClosedHandCursor;
    case I::Text: return Qt::IBeamCursor;
    case I::Crosshair: return Qt::CrossCursor;
    case I::Working: return Qt::BusyCursor;
    case I::ResizingHorizontally: return Qt::SizeHorCursor;
    case I::ResizingVertically: return Qt::SizeVerCursor;
    case I::ResizingDiagonalUp: return Qt::SizeBDiagCursor;
    case I::ResizingDiagonalDown: return Qt::SizeFDiagCursor;
    case I::NotAllowed: return Qt::ForbiddenCursor;
    case I::Move: return Qt::SizeAllCursor;
    case I::Copy: return Qt::DragCopyCursor;
    case I::Help: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

WindowHost::WindowHost(Runtime& runtime, WindowId id, QtTextSystem& text, const WindowOp& settings)
    : runtime_(runtime), id_(id), store_(this), current_(text), previous_(text), accessibility_(*this) {
  hosts()[id_] = this;
  // OpenGL is probed once per process, and why it was passed over is said once.
  const WindowRendererChoice choice = choose_window_renderer(
      [] {
        static const GpuProbe probe = probe_gpu();
        return probe;
      },
      gpu_device_present);
  kind_ = choice.kind;
  static std::once_flag noted;
  if (!choice.note.empty()) std::call_once(noted, [&] { std::fprintf(stderr, "%s\n", choice.note.c_str()); });
  if (kind_ == RendererKind::Gpu) {
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(gpu_surface_format());
  } else {
    setSurfaceType(QSurface::RasterSurface);
  }
  if (!settings.decorations) setFlag(Qt::FramelessWindowHint, true);
  if (settings.level == WindowLevel::AlwaysOnTop) setFlag(Qt::WindowStaysOnTopHint, true);
  if (settings.level == WindowLevel::AlwaysOnBottom) setFlag(Qt::WindowStaysOnBottomHint, true);
  const Size size = settings.size.width > 0 && settings.size.height > 0 ? settings.size : Size{1024, 768};
  resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  if (settings.has_position) {
    setPosition(static_cast<int>(std::lround(settings.position.x)), static_cast<int>(std::lround(settings.position.y)));
  }
  at_timer_.setSingleShot(true);
  QObject::connect(&at_timer_, &QTimer::timeout, this, [this] {
    at_.reset();
    requestUpdate();
  });
}

WindowHost::~WindowHost() { hosts().erase(id_); }

Size WindowHost::logical_size() const {
  return Size{static_cast<float>(width()) / scale_, static_cast<float>(height()) / scale_};
}

Point WindowHost::to_logical(QPointF p) const {
  return Point{static_cast<float>(p.x()) / scale_, static_cast<float>(p.y()) / scale_};
}

mouse::Cursor WindowHost::cursor() const {
  return pointer_inside_ ? mouse::Cursor::available(pointer_) : mouse::Cursor::unavailable();
}

void WindowHost::set_view(Element root, float scale, const Theme& theme, const std::string& title) {
  if (QString::fromStdString(title) != this->title()) setTitle(QString::fromStdString(title));
  scale_ = std::isfinite(scale) && scale > 0.05f ? scale : 1.f;
  theme_ = theme;
  ui_.rebuild(std::move(root), logical_size(), current_);
}

void WindowHost::relayout() { ui_.relayout(logical_size(), current_); }

void WindowHost::request_redraw(const RedrawRequest& r, Clock& clock) {
  switch (r.kind()) {
    case RedrawRequest::Kind::Wait: return;
    case RedrawRequest::Kind::NextFrame: requestUpdate(); return;
    case RedrawRequest::Kind::At: {
      if (at_ && *at_ <= r.instant()) return;  // an earlier one is already set
      at_ = r.instant();
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(r.instant() - clock.monotonic_now());
      at_timer_.start(static_cast<int>(std::clamp<long long>(wait.count(), 0, 24LL * 3600 * 1000)));
      return;
    }
  }
}

void WindowHost::draw_frame() {
  if (!isExposed()) return;
  std::swap(current_, previous_);
  current_.clear();
  current_.set_gpu(kind_ == RendererKind::Gpu && !gpu_failed_);
  ui_.draw(current_, theme_, Style{theme_.palette.text}, cursor());
  if (kind_ == RendererKind::Gpu) {
    // The GPU path draws whole frames: after a swap the back buffer's content is undefined.
    if (!gpu_ && !gpu_failed_) gpu_ = GpuRenderer::create(*this);
    if (!gpu_failed_ && !(gpu_ && gpu_->paint(current_, scale_, theme_.palette.background))) {
      gpu_.reset();
      gpu_failed_ = true;
      std::fprintf(stderr, "tarvik: no OpenGL context for the window; it is not drawn\n");
    }
    return;
  }
  if (store_.size() != size()) {
    store_.resize(size());
    have_previous_ = false;
  }
  // A new scale or background changes every pixel while the list stays the same.
  if (painted_scale_ != scale_ || !(painted_background_ == theme_.palette.background)) have_previous_ = false;
  painted_scale_ = scale_;
  painted_background_ = theme_.palette.background;
  std::vector<Rectangle> dmg;
  const bool full = !have_previous_;
  if (!full) {
    dmg = damage(previous_, current_);
    if (dmg.empty()) return;
  }
  QRegion region;
  if (full) {
    region = QRegion(QRect(QPoint(0, 0), size()));
  } else {
    for (const auto& r : dmg) {
      region += QRectF(static_cast<qreal>(r.x * scale_), static_cast<qreal>(r.y * scale_),
                       static_cast<qreal>(r.width * scale_), static_cast<qreal>(r.height * scale_))
                    .toAlignedRect();
    }
  }
  store_.beginPaint(region);
  {
    QPainter painter(store_.paintDevice());
    backend_.paint(painter, current_, scale_, theme_.palette.background, full ? nullptr : &dmg);
  }
  store_.endPaint();
  store_.flush(region);
  have_previous_ = true;
}

Screenshot WindowHost::capture() {
  DisplayList list(current_.text_system());
  ui_.draw(list, theme_, Style{theme_.palette.text}, cursor());
  const float device_scale = scale_ * static_cast<float>(devicePixelRatio());
  QImage img = render_image(list, logical_size(), device_scale, theme_.palette.background)
                   .convertToFormat(QImage::Format_RGBA8888);
  Screenshot s;
  s.width = img.width();
  s.height = img.height();
  s.scale = device_scale;
  s.rgba.resize(static_cast<std::size_t>(img.width()) * static_cast<std::size_t>(img.height()) * 4);
  for (int y = 0; y < img.height(); ++y) {
    std::memcpy(s.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width()) * 4,
                img.constScanLine(y), static_cast<std::size_t>(img.width()) * 4);
  }
  return s;
}

void WindowHost::apply_interaction() {
  setCursor(QCursor(shape_of(ui_.mouse_interaction(cursor(), current_))));
}

bool WindowHost::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::UpdateRequest:
      runtime_.on_frame(id_);
      return true;
    case QEvent::Leave:
      pointer_inside_ = false;
      runtime_.on_event(id_, make_event(mouse::CursorLeft{}));
      return true;
    case QEvent::Enter:
      runtime_.on_event(id_, make_event(mouse::CursorEntered{}));
      return true;
    case QEvent::InputMethod:
      input_method(static_cast<QInputMethodEvent*>(e));
      return true;
    case QEvent::InputMethodQuery:
      input_method_query(static_cast<QInputMethodQueryEvent*>(e));
      return true;
    case QEvent::Close:
      runtime_.on_event(id_, make_event(window::CloseRequested{}));
      e->ignore();  // the program decides; see Runtime::on_event
      return true;
    default: return QWindow::event(e);
  }
}

namespace {

// Finds the text input that has the keyboard focus.
class FocusedTextInput final : public Operation {
 public:
  void text_input(const Id*, const Rectangle&, TextInputControl& control) override {
    if (control.has_focus()) found = &control;
  }
  TextInputControl* found = nullptr;
};

std::size_t utf8_bytes(const QString& s, int utf16_units) {
  return static_cast<std::size_t>(s.left(std::clamp(utf16_units, 0, static_cast<int>(s.size()))).toUtf8().size());
}

}  // namespace

void WindowHost::input_method(QInputMethodEvent* e) {
  using keyboard::InputMethod;
  if (!e->commitString().isEmpty() || e->preeditString().isEmpty()) {
    runtime_.on_event(id_, make_event(InputMethod{InputMethod::Kind::Commit, e->commitString().toStdString(), {}}));
  }
  if (!e->preeditString().isEmpty()) {
    std::optional<std::size_t> at;
    for (const auto& a : e->attributes()) {
      if (a.type == QInputMethodEvent::Cursor) at = utf8_bytes(e->preeditString(), a.start);
    }
    runtime_.on_event(id_, make_event(InputMethod{InputMethod::Kind::Preedit, e->preeditString().toStdString(), at}));
  }
  e->accept();
}

void WindowHost::input_method_query(QInputMethodQueryEvent* e) {
  FocusedTextInput find;
  ui_.operate(current_, find);
  const Qt::InputMethodQueries queries = e->queries();
  if (queries & Qt::ImEnabled) e->setValue(Qt::ImEnabled, find.found != nullptr);
  if (find.found != nullptr) {
    const Rectangle r = find.found->cursor_rectangle().scaled(scale_);
    if (queries & Qt::ImCursorRectangle) {
      e->setValue(Qt::ImCursorRectangle, QRectF(static_cast<qreal>(r.x), static_cast<qreal>(r.y),
                                                static_cast<qreal>(r.width), static_cast<qreal>(r.height)));
    }
    const QString text = QString::fromStdString(std::string(find.found->text()));
    if (queries & Qt::ImSurroundingText) e->setValue(Qt::ImSurroundingText, text);
    if (queries & Qt::ImCursorPosition) e->setValue(Qt::ImCursorPosition, static_cast<int>(find.found->cursor_position()));
    if (queries & Qt::ImAnchorPosition) e->setValue(Qt::ImAnchorPosition, static_cast<int>(find.found->cursor_position()));
    if (queries & Qt::ImHints) e->setValue(Qt::ImHints, static_cast<int>(Qt::ImhNone));
  }
  e->accept();
}

void WindowHost::exposeEvent(QExposeEvent*) {
  if (isExposed()) {
    have_previous_ = false;
    requestUpdate();
  }
}

void WindowHost::resizeEvent(QResizeEvent*) {
  have_previous_ = false;
  relayout();
  runtime_.on_event(id_, make_event(window::Resized{logical_size()}));
  requestUpdate();
}

void WindowHost::mouseMoveEvent(QMouseEvent* e) {
  pointer_ = to_logical(e->position());
  pointer_inside_ = true;
  runtime_.on_event(id_, make_event(mouse::CursorMoved{pointer_}));
}

void WindowHost::mousePressEvent(QMouseEvent* e) {
  pointer_ = to_logical(e->position());
  pointer_inside_ = true;
  runtime_.on_event(id_, make_event(mouse::ButtonPressed{button_of(e->button())}));
  // A press may focus or unfocus a text input: the input method asks again.
  QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle | Qt::ImSurroundingText);
}

void WindowHost::mouseReleaseEvent(QMouseEvent* e) {
  pointer_ = to_logical(e->position());
  runtime_.on_event(id_, make_event(mouse::ButtonReleased{button_of(e->button())}));
}

void WindowHost::wheelEvent(QWheelEvent* e) {
  track_modifiers(e->modifiers());
  pointer_ = to_logical(e->position());
  pointer_inside_ = true;
  mouse::ScrollDelta d;
  if (!e->pixelDelta().isNull()) {
    d = {mouse::ScrollDelta::Unit::Pixels, static_cast<float>(e->pixelDelta().x()) / scale_,
         static_cast<float>(e->pixelDelta().y()) / scale_};
  } else {
    d = {mouse::ScrollDelta::Unit::Lines, static_cast<float>(e->angleDelta().x()) / 120.f,
         static_cast<float>(e->angleDelta().y()) / 120.f};
  }
  runtime_.on_event(id_, make_event(mouse::WheelScrolled{d}));
}

void WindowHost::track_modifiers(Qt::KeyboardModifiers m) {
  keyboard::Modifiers now = modifiers_of(m);
  if (now == modifiers_) return;
  modifiers_ = now;
  runtime_.on_event(id_, make_event(keyboard::ModifiersChanged{now}));
}

void WindowHost::keyPressEvent(QKeyEvent* e) {
  track_modifiers(e->modifiers());
  runtime_.on_event(id_, make_event(keyboard::KeyPressed{key_of(e), modifiers_of(e->modifiers()),
                                                         e->text().toStdString(), e->isAutoRepeat()}));
  QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle | Qt::ImSurroundingText);
}

void WindowHost::keyReleaseEvent(QKeyEvent* e) {
  track_modifiers(e->modifiers());
  runtime_.on_event(id_, make_event(keyboard::KeyReleased{key_of(e), modifiers_of(e->modifiers())}));
}

void WindowHost::focusInEvent(QFocusEvent*) {
  accessibility_.set_window_focused(true);
  runtime_.on_event(id_, make_event(window::Focused{}));
}
void WindowHost::focusOutEvent(QFocusEvent*) {
  accessibility_.set_window_focused(false);
  runtime_.on_event(id_, make_event(window::Unfocused{}));
}

QAccessibleInterface* WindowHost::accessibleRoot() const {
  return QAccessible::queryAccessibleInterface(const_cast<WindowHost*>(this));
}

A11yTreeBuilder::Deliver accessibility_delivery(WindowId window) {
  return [window](const a11y::TreeUpdate& update) {
    auto it = hosts().find(window);
    if (it != hosts().end()) it->second->accessibility().update(update);
  };
}

float accessibility_dpi_scale(WindowId window) {
  auto it = hosts().find(window);
  if (it == hosts().end()) return 1.f;
  const QScreen* screen = it->second->screen();
  const qreal dpi = screen != nullptr ? screen->logicalDotsPerInch() * it->second->devicePixelRatio() : 0;
  return dpi > 0 ? static_cast<float>(dpi / 96.0) : 1.f;
}

void request_redraw_of_all_windows() {
  for (auto& [id, host] : hosts()) host->requestUpdate();
}

}  // namespace tarvik::ui::qt
