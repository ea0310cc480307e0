// Errors are values: every fallible operation returns Result<T>, and only the
// application decides whether an error stops the run.
#pragma once

#include <expected>
#include <string>

enum class ErrorKind {
  Other,
  EndOfStream,   // the peer closed the stream before a message was complete
  Message,       // a frame without the "i3-ipc" magic
  MessageType,   // an event where a reply was expected
  Command,       // i3's own error text for a command
  Subscribe,     // i3 refused a subscription
  JsonSyntax,    // malformed JSON: nothing was decoded
  JsonMismatch,  // a value of the wrong kind was skipped; the rest was decoded
};

struct Error {
  ErrorKind kind = ErrorKind::Other;
  std::string text;
  // For a person, where `text` alone leaves them guessing: what was being
  // done and why it failed. A fatal stop writes it after its message, and
  // -n's bar shows it in place of the message.
  std::string reason = {};
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string text, ErrorKind kind = ErrorKind::Other) {
  return std::unexpected(Error{kind, std::move(text)});
}
