// Game accounts: the accounts list, the Microsoft sign-in through the sign-in window, offline
// names, choosing and removing an account, and the postponed sign-in.
#include <charconv>
#include <limits>

#include "app/account_rules.h"
#include "app/handlers.h"
#include "app/readers.h"
#include "app/settings_doc.h"
#include "app/toasts.h"
#include "bridge/request_tasks.h"
#include "i18n/translation.h"
#include "jobs/signin_job.h"
#include "text/formatting.h"

namespace tarvik::app {
namespace {

AppTask reload_accounts() { return AppTask::request("GET", "/accounts", std::nullopt, AppMsg::AccountsLoaded); }

AppTask cancel_sign_in() { return AppTask::request("DELETE", "/accounts/microsoft", std::nullopt, AppMsg::Ignore); }

void error_toast(std::string_view title, std::string body) {
  push_toast_owned_body(ToastKind::Error, translate(title), std::move(body));
}

// A status that is a whole number (a float is not).
std::optional<std::uint64_t> unsigned_status(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto it = reply.find("status");
  if (it == reply.end() || !it->is_number_unsigned()) {
    if (it != reply.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
      return static_cast<std::uint64_t>(it->get<std::int64_t>());
    return std::nullopt;
  }
  return it->get<std::uint64_t>();
}

bool is_ascii_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// ---- Rules ------------------------------------------------------------------------------

std::optional<std::string> player_name(const std::vector<AccountEntry>& accounts) {
  for (const AccountEntry& a : accounts)
    if (a.type == "microsoft") return a.name;
  return std::nullopt;
}

std::string filter_offline_name(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    if (out.size() == kOfflineNameMax) break;
    if (is_ascii_name_char(c)) out.push_back(c);
  }
  return out;
}

std::string signin_later_value(const std::optional<std::string>& current, std::uint64_t now_ms) {
  std::uint64_t count = 0;
  if (current) {
    const auto colon = current->find(':');
    if (colon != std::string::npos) {
      std::string_view rest = std::string_view(*current).substr(colon + 1);
      std::uint64_t n = 0;
      const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
      if (ec == std::errc() && end == rest.data() + rest.size()) count = n;
    }
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  const std::uint64_t next = count >= kMax ? kMax : count + 1;
  return std::to_string(now_ms) + ":" + std::to_string(next);
}

const AccountEntry* shown_account(const std::vector<AccountEntry>& accounts) {
  for (const AccountEntry& a : accounts)
    if (a.active) return &a;
  return accounts.empty() ? nullptr : &accounts.front();
}

std::string_view account_kind_label(std::string_view type) {
  return type == "offline" ? "Offline account" : "Microsoft account";
}

// ---- Handlers ---------------------------------------------------------------------------

AppTask handle_accounts_loaded(App& app, const Message& message) {
  const auto* reply = message.get<Json>();
  if (!reply) return {};
  auto record = read_accounts_reply(*reply);
  if (!record) return {};
  app.accounts = std::move(*record);
  app.display_name = player_name(app.accounts.list);
  // The head pictures, the social account and the wardrobe's loadouts come with their pages.
  std::vector<AppTask> tasks;
  if (app.hooks.setup_resume) tasks.push_back(app.hooks.setup_resume(app));
  return AppTask::batch(std::move(tasks));
}

AppTask handle_sign_in(App& app, const Message&) {
  if (app.signin_state != 0) return {};
  app.signin_state = 1;
  return AppTask::request("POST", "/accounts/microsoft", Json::object(), AppMsg::SignInStarted);
}

AppTask handle_sign_in_started(App& app, const Message& message) {
  const auto* reply = message.get<Json>();
  const Json empty;
  const Json& r = reply ? *reply : empty;
  const Json& data = reply_data(r);
  if (reply_status_is_200(r) && data.is_object())
    if (auto url = json_text(data, "authorizationUrl"))
      return AppTask::toolkit(app.hooks.sign_in_window ? app.hooks.sign_in_window(*url)
                                                       : run_sign_in_window(*url, sign_in_helper()));
  app.signin_state = 0;
  error_toast("Couldn't start signing in", reply_error_text(r, "Try again in a moment."));
  return {};
}

AppTask handle_sign_in_callback(App& app, const Message& message) {
  const auto* outcome = message.get<SignInOutcome>();
  if (!outcome) return {};
  if (const auto* address = std::get_if<std::string>(&outcome->result)) {
    app.signin_state = 2;
    return AppTask::request("POST", "/accounts/microsoft/callback", Json{{"callback", *address}},
                            AppMsg::SignInFinished);
  }
  app.signin_state = 0;
  if (std::get<std::int32_t>(outcome->result) != kSignInWindowClosed)
    push_toast(ToastKind::Error, translate("The sign-in window didn't open"),
               translate("Press Continue with Microsoft to try again."));
  return cancel_sign_in();
}

AppTask handle_sign_in_finished(App& app, const Message& message) {
  const auto* reply = message.get<Json>();
  if (reply && reply_status_is_200(*reply)) return app.update(Message(AppMsg::PollSignIn));
  app.signin_state = 0;
  error_toast("Signing in didn't work", reply_error_text(reply ? *reply : Json(), "Try again in a moment."));
  return {};
}

AppTask handle_poll_sign_in(App& app, const Message&) {
  if (app.signin_state != 2) return {};
  return AppTask::request("GET", "/accounts/microsoft", std::nullopt, AppMsg::SignInState);
}

AppTask handle_sign_in_state(App& app, const Message& message) {
  const auto* reply = message.get<Json>();
  const Json& data = reply ? reply_data(*reply) : reply_data(Json());
  const std::optional<std::string> state = data.is_object() ? json_text(data, "state") : std::nullopt;
  if (state == "done") {
    app.signin_state = 0;
    return reload_accounts();
  }
  if (state == "pending") return AppTask::delayed(kSignInPollPause, Message(AppMsg::PollSignIn));
  app.signin_state = 0;
  error_toast("Signing in didn't finish",
              reply_error_text(reply ? *reply : Json(), "It was cancelled. Try again when you're ready."));
  return {};
}

AppTask handle_sign_in_later(App& app, const Message&) {
  Clock& clock = app.clock ? *app.clock : default_clock();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock.wall_now().time_since_epoch()).count();
  const std::string value =
      signin_later_value(ui_text(app.settings, "signin.later"), ms < 0 ? 0 : static_cast<std::uint64_t>(ms));
  return set_ui_value(app, "signin.later", Json(value));
}

AppTask handle_set_signed_out_preview(App& app, const Message& message) {
  const auto* on = message.get<bool>();
  if (!on) return {};
  app.signin_preview = *on;
  // The social state and the demo chat and events come with the friends page and the tour.
  if (*on) app.display_name = "Steve";
  else app.display_name.reset();
  return {};
}

AppTask handle_open_offline_name(App& app, const Message&) {
  app.offline_name = std::string();
  return {};
}

AppTask handle_offline_name_changed(App& app, const Message& message) {
  if (const auto* text = message.get<std::string>()) app.offline_name = filter_offline_name(*text);
  return {};
}

AppTask handle_add_offline_account(App& app, const Message&) {
  if (!app.offline_name || app.offline_name->size() < kOfflineNameMin) {
    push_toast(ToastKind::Warning, translate("That name won't work"),
               translate("A name has 3 to 16 letters, numbers or underscores."));
    return {};
  }
  return AppTask::request("POST", "/accounts/offline", Json{{"name", *app.offline_name}},
                          AppMsg::OfflineAccountAdded);
}

AppTask handle_offline_account_added(App& app, const Message& message) {
  const auto* reply = message.get<Json>();
  const Json r = reply ? *reply : Json();
  const auto status = unsigned_status(r);
  app.signin_state = 0;
  // A status of 0 is a back end that never answered: the change did not happen either.
  if (status && (*status >= 300 || *status == 0)) {
    error_toast("That didn't work", reply_error_text(r, "Try again in a moment."));
  } else {
    app.offline_name.reset();
  }
  return reload_accounts();
}

AppTask handle_select_account(App&, const Message& message) {
  const auto* uuid = message.get<std::string>();
  if (!uuid) return {};
  return AppTask::request("POST", "/accounts/active", Json{{"uuid", *uuid}}, AppMsg::OfflineAccountAdded);
}

AppTask handle_remove_account(App&, const Message& message) {
  const auto* uuid = message.get<std::string>();
  if (!uuid) return {};
  return AppTask::request("DELETE", "/accounts/" + percent_encode(*uuid), std::nullopt, AppMsg::OfflineAccountAdded);
}

}  // namespace tarvik::app
