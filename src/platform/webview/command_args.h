#pragma once
// The argument layer of commands: each argument is read by a small reader, in the order a
// command lists them; the first one that fails ends the call with its text and the handler does
// not run. A command is then one declarative line:
//
//   call_with_args(source, layout_get, on_error, app_handle(), state<LayoutStore>("store"),
//                  text("identity"));
//
// Readers: text, optional_text, boolean, optional_number, record<T> (a reader function for a
// whole record), state<T> (managed state by type), app_handle(), calling_window().
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/webview/app_handle.h"
#include "platform/json_reader.h"
#include "platform/result.h"
#include "platform/webview/window.h"

namespace voram::platform {

// What a reader sees of one call.
struct ArgSource {
  std::string_view command;
  const nlohmann::json& args;  // null when the body was raw bytes
  bool bytes_payload;
  const AppHandle& app;
  Window* window;  // the calling window
};

namespace args_detail {

std::string prefix(const ArgSource& source, std::string_view key);
std::string missing_key(const ArgSource& source, std::string_view key);
std::string bytes_payload(const ArgSource& source, std::string_view key);
std::string state_not_managed(const ArgSource& source, std::string_view key);

// The key's value; nullptr when absent. Fails for a bytes body.
Result<const nlohmann::json*> lookup(const ArgSource& source, std::string_view key);

template <class T>
struct Pass {
  static T& pass(T& value) { return value; }
};

}  // namespace args_detail

struct TextArg : args_detail::Pass<std::string> {
  using value_type = std::string;
  std::string_view key;
  Result<std::string> read(const ArgSource& source) const;
};

struct OptionalTextArg : args_detail::Pass<std::optional<std::string>> {
  using value_type = std::optional<std::string>;
  std::string_view key;
  Result<std::optional<std::string>> read(const ArgSource& source) const;
};

struct BooleanArg : args_detail::Pass<bool> {
  using value_type = bool;
  std::string_view key;
  Result<bool> read(const ArgSource& source) const;
};

struct OptionalNumberArg : args_detail::Pass<std::optional<double>> {
  using value_type = std::optional<double>;
  std::string_view key;
  Result<std::optional<double>> read(const ArgSource& source) const;
};

// A whole record under one key, read by `reader`, whose error text follows the argument prefix.
template <class T>
struct RecordArg : args_detail::Pass<T> {
  using value_type = T;
  std::string_view key;
  Result<T> (*reader)(const nlohmann::json&);
  Result<T> read(const ArgSource& source) const {
    auto found = args_detail::lookup(source, key);
    if (!found) return Error{found.error()};
    if (!found.value()) return Error{args_detail::missing_key(source, key)};
    auto value = reader(*found.value());
    if (!value) return Error{args_detail::prefix(source, key) + value.error()};
    return std::move(value.value());
  }
  // A record is read for one call only: the handler may take it over instead of copying it.
  static T&& pass(T& value) { return std::move(value); }
};

template <class T>
struct StateArg {
  using value_type = std::shared_ptr<T>;
  std::string_view key;
  Result<std::shared_ptr<T>> read(const ArgSource& source) const {
    auto value = source.app.template state<T>();
    if (!value) return Error{args_detail::state_not_managed(source, key)};
    return value;
  }
  static T& pass(std::shared_ptr<T>& value) { return *value; }
};

struct AppHandleArg {
  using value_type = AppHandle;
  Result<AppHandle> read(const ArgSource& source) const { return source.app; }
  static const AppHandle& pass(AppHandle& value) { return value; }
};

struct CallingWindowArg {
  using value_type = Window*;
  Result<Window*> read(const ArgSource& source) const;
  static Window& pass(Window*& value) { return *value; }
};

inline TextArg text(std::string_view key) { return {{}, key}; }
inline OptionalTextArg optional_text(std::string_view key) { return {{}, key}; }
inline BooleanArg boolean(std::string_view key) { return {{}, key}; }
inline OptionalNumberArg optional_number(std::string_view key) { return {{}, key}; }
template <class T>
RecordArg<T> record(std::string_view key, Result<T> (*reader)(const nlohmann::json&)) {
  return {{}, key, reader};
}
template <class T>
StateArg<T> state(std::string_view key) {
  return {key};
}
inline AppHandleArg app_handle() { return {}; }
inline CallingWindowArg calling_window() { return {}; }

// Reads every argument in order and calls handler with them; the first failure becomes
// on_error(text) and the handler does not run.
template <class Handler, class OnError, class... Readers>
auto call_with_args(const ArgSource& source, Handler&& handler, OnError&& on_error, const Readers&... readers) {
  std::tuple<std::optional<typename Readers::value_type>...> values;
  std::optional<std::string> failure;
  auto read_all = [&]<std::size_t... I>(std::index_sequence<I...>) {
    auto read_one = [&](auto& slot, const auto& reader) {
      if (failure) return;
      auto value = reader.read(source);
      if (value) {
        slot.emplace(std::move(value.value()));
      } else {
        failure = value.error();
      }
    };
    (read_one(std::get<I>(values), readers), ...);
  };
  read_all(std::index_sequence_for<Readers...>{});
  using R = std::invoke_result_t<Handler, decltype(Readers::pass(std::declval<typename Readers::value_type&>()))...>;
  if (failure) return R(on_error(std::move(*failure)));
  return std::apply([&](auto&... slots) { return handler(Readers::pass(*slots)...); }, values);
}

}  // namespace voram::platform
