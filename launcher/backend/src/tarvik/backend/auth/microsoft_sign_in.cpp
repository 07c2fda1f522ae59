#include "tarvik/backend/auth/microsoft_sign_in.h"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "tarvik/backend/auth/sign_in_secrets.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/url.h"

namespace tarvik {

namespace {

constexpr const char* kAlreadyPending = "A Microsoft sign-in is already pending.";
constexpr const char* kAlreadyEnded = "This Microsoft sign-in request has already ended.";
constexpr const char* kUnexpectedResponse = "Microsoft returned an unexpected sign-in response. Start sign-in again.";
constexpr const char* kDeclined = "Microsoft sign-in was declined or could not be completed.";
constexpr const char* kTimedOut = "Microsoft sign-in timed out. Start sign-in again.";
constexpr std::size_t kMaxCallbackBytes = 8192;

Json pending_status() { return Json{{"state", "pending"}, {"flow", "authorization_code"}}; }
Json error_status(std::string message) { return Json{{"state", "error"}, {"error", std::move(message)}}; }
bool is_pending(const Json& status) {
  auto it = status.find("state");
  return it != status.end() && it->is_string() && *it == "pending";
}
BackendError unavailable() { return BackendError{kSignInUnavailable, 500}; }
BackendError unexpected() { return BackendError{kUnexpectedResponse, 400}; }

MicrosoftSignIn& sign_in_of(BackendState& state) { return *state.network->microsoft_sign_in; }

// The pieces of the back end's context the completion needs, kept alive by the thread itself.
std::shared_ptr<BackendState> clone_backend_context(const BackendState& state) {
  auto copy = std::make_shared<BackendState>();
  copy->home = state.home;
  copy->accounts = state.accounts;
  copy->network = state.network;
  return copy;
}

}  // namespace

std::string build_authorization_address(std::string_view client_id, std::string_view state,
                                        std::string_view verifier) {
  const std::string host(kSignInHost);
  std::string out = "https://" + host + std::string(kAuthorizePath) + "?";
  auto add = [&](std::string_view key, std::string_view value, bool first = false) {
    if (!first) out += '&';
    out += form_encode(key);
    out += '=';
    out += form_encode(value);
  };
  add("client_id", client_id, true);
  add("response_type", "code");
  add("response_mode", "query");
  add("redirect_uri", "https://" + host + std::string(kNativeClientPath));
  add("scope", "XboxLive.signin offline_access");
  add("prompt", "select_account");
  add("state", state);
  add("code_challenge_method", "S256");
  add("code_challenge", pkce_challenge(verifier));
  return out;
}

Result<Json> begin_microsoft_sign_in(BackendState& state) {
  auto record = sign_in_of(state).record.lock();
  if (record.poisoned()) return fail(unavailable());
  if (is_pending(record->status)) return fail(409, kAlreadyPending);
  auto verifier = random_urlsafe_token();
  if (!verifier) return verifier.failure();
  auto sign_in_state = random_urlsafe_token();
  if (!sign_in_state) return sign_in_state.failure();
  auto deadline = default_clock().monotonic_now() + std::chrono::seconds(kSignInDeadlineSeconds);
  std::string address = build_authorization_address(account_store(state).settings.microsoft_client_id,
                                                    sign_in_state->view(), verifier->view());
  if (!parse_url(address)) return fail(unavailable());
  record->cancel_token = std::make_shared<std::atomic<bool>>(false);
  record->pending = PendingMicrosoftSignIn{std::move(*verifier), std::move(*sign_in_state), deadline};
  record->status = pending_status();
  Json reply = pending_status();
  reply["authorizationUrl"] = std::move(address);
  return reply;
}

Result<Json> poll_microsoft_sign_in(BackendState& state) {
  auto record = sign_in_of(state).record.lock();
  if (record.poisoned()) return fail(unavailable());
  if (record->pending && default_clock().monotonic_now() >= record->pending->deadline) {
    record->cancel_token->store(true);
    record->pending.reset();
    record->status = error_status(kTimedOut);
  }
  return record->status;
}

Result<Json> cancel_microsoft_sign_in(BackendState& state) {
  auto record = sign_in_of(state).record.lock();
  if (record.poisoned()) return fail(unavailable());
  if (is_pending(record->status)) {
    record->cancel_token->store(true);
    record->pending.reset();
    record->status = error_status(kSignInCancelled);
  }
  return Json(nullptr);
}

Result<Json> accept_microsoft_sign_in_callback(BackendState& state, std::string_view callback) {
  MicrosoftSignIn& sign_in = sign_in_of(state);
  std::optional<SignInCompletion> completion;
  {
    auto record = sign_in.record.lock();
    if (record.poisoned()) return fail(unavailable());
    if (!record->pending) return fail(409, kAlreadyEnded);
    if (callback.size() > kMaxCallbackBytes) return fail(unexpected());
    if (default_clock().monotonic_now() >= record->pending->deadline) return fail(unexpected());
    auto url = parse_url(callback);
    if (!url || url->scheme != "https" || url->host != kSignInHost || url->port || url->has_credentials() ||
        url->path != kNativeClientPath || url->fragment)
      return fail(unexpected());
    auto query = read_redirect_query(*url);
    if (!query) return fail(unexpected());
    auto returned_state = read_callback_state(*query);
    if (!returned_state || !constant_time_equal(*returned_state, record->pending->state.view()))
      return fail(unexpected());
    if (read_callback_error(*query)) {
      record->pending.reset();
      record->status = error_status(kDeclined);
      return fail(403, kDeclined);
    }
    auto code = check_callback_value(read_callback_code(*query));
    if (!code) return fail(unexpected());
    completion.emplace(SignInCompletion{std::move(*code), std::move(*record->pending), record->cancel_token,
                                        clone_backend_context(state), shared_sign_in_client(state),
                                        sign_in_services(state), account_store(state).settings.microsoft_client_id,
                                        state.network->microsoft_sign_in});
    record->pending.reset();
    record->status = pending_status();
    record->status["phase"] = "verifying";
  }
  auto flag = completion->cancelled;
  sign_in.completions_running.fetch_add(1);
  try {
    std::thread([input = std::move(*completion)]() mutable {
      pthread_setname_np(pthread_self(), "tarvik-microsof");
      complete_microsoft_sign_in(std::move(input));
    }).detach();
  } catch (const std::system_error&) {
    sign_in.completions_running.fetch_sub(1);
    auto record = sign_in.record.lock();
    if (!record.poisoned() && record->cancel_token == flag) record->status = error_status(kSignInUnavailable);
    return fail(unavailable());
  }
  return pending_status();
}

void complete_microsoft_sign_in(SignInCompletion input) {
  auto result = run_sign_in_chain(*input.client, input.services, input.client_id, input.code.view(),
                                  input.pending.verifier.view(), SignInOpenCheck{input.cancelled, input.pending.deadline});
  input.code.clear();
  input.pending.verifier.clear();
  input.pending.state.clear();
  {
    auto record = input.sign_in->record.lock();
    if (!record.poisoned() && record->cancel_token == input.cancelled && !input.cancelled->load()) {
      Json status;
      if (result) {
        // The sign-in may have run out between the last step and now.
        SignInOpenCheck open{input.cancelled, input.pending.deadline};
        if (auto still = check_sign_in_open(&open); !still) {
          status = error_status(still.error().message);
        } else if (auto stored = store_signed_in_account(*input.context, *result); !stored) {
          status = error_status(stored.error().message);
        } else {
          status = Json{{"state", "done"}};
        }
      } else {
        status = error_status(result.error().message);
      }
      record->status = std::move(status);
    }
  }
  input.sign_in->completions_running.fetch_sub(1);
}

void register_microsoft_sign_in_handlers() {
  register_route_handler("begin_microsoft_sign_in", [](RouteCall& c) { return begin_microsoft_sign_in(c.state); });
  register_route_handler("poll_microsoft_sign_in", [](RouteCall& c) { return poll_microsoft_sign_in(c.state); });
  register_route_handler("cancel_microsoft_sign_in", [](RouteCall& c) { return cancel_microsoft_sign_in(c.state); });
  register_route_handler("accept_microsoft_sign_in_callback", [](RouteCall& c) {
    return accept_microsoft_sign_in_callback(c.state, c.fields["callback"].get_ref<const std::string&>());
  });
}

}  // namespace tarvik
