// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/names.h"

#include <string>

#include "core/utf8.h"

namespace jet {

namespace {

// Compared against Utf16Length of the name, not its UTF-8 byte count.
constexpr size_t kMaxNameLength = 64;

// The switch covers each NameKind enumerator; the trailing return handles a value outside them.
const char* KindWord(NameKind kind) {
  switch (kind) {
    case NameKind::kTable:
      return "table";
    case NameKind::kColumn:
      return "column";
    case NameKind::kIndex:
      return "index";
  }
  return "object";
}

// The name as a message shows it: control characters as '?', long names shortened.
std::string Shown(std::string_view name) {
  // Utf8Prefix keeps at most 80 units from the start; the "..." is added only when that cut
  // something off.
  std::string out(Utf8Prefix(name, 80));
  for (char& c : out) {
    // Works byte by byte: every byte of a multibyte UTF-8 sequence is 0x80 or above, so only ASCII
    // controls and DEL are replaced.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (out.size() < name.size()) out += "...";
  return out;
}

Status Refuse(std::string_view name, NameKind kind, const std::string& rule) {
  std::string msg = "The ";
  msg += KindWord(kind);
  msg += " name \"";
  msg += Shown(name);
  msg += "\" is not allowed: ";
  msg += rule;
  return Status::InvalidArgument(std::move(msg), kErrInvalidName);
}

}  // namespace

// Checks run in a fixed order: empty, UTF-8 validity, length, leading space, then forbidden
// characters. The first failure is returned with kErrInvalidName.
Status ValidateAccessName(std::string_view name, NameKind kind) {
  if (name.empty()) {
    return Status::InvalidArgument(
        std::string("A ") + KindWord(kind) + " name cannot be empty; it needs 1 to 64 characters.",
        kErrInvalidName);
  }
  // FindInvalidUtf8 gives name.size() when all bytes are valid, otherwise the offset of the bad
  // byte, which is reported 1-based.
  const size_t bad = FindInvalidUtf8(name);
  if (bad != name.size()) {
    return Refuse(name, kind, "it is not valid UTF-8 text (byte " + std::to_string(bad + 1) + ").");
  }
  const size_t length = Utf16Length(name);
  if (length > kMaxNameLength) {
    return Refuse(name, kind,
                  "it has " + std::to_string(length) + " characters and at most 64 are allowed.");
  }
  // Only a leading space is refused; spaces elsewhere, including trailing ones, pass.
  if (name.front() == ' ') return Refuse(name, kind, "it must not begin with a space.");
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool control = c < 0x20;
    const bool reserved = c == '.' || c == '!' || c == '`' || c == '[' || c == ']';
    if (!control && !reserved) continue;
    // Scanning bytes is sound because controls and the reserved characters are ASCII and never
    // occur inside a multibyte sequence. CharacterPosition turns the byte offset into the position
    // shown.
    const std::string where = " at character " + std::to_string(CharacterPosition(name, i));
    if (control) {
      return Refuse(name, kind,
                    "it holds the control character " + std::to_string(c) + where +
                        ", and characters 0 to 31 are not allowed in names.");
    }
    return Refuse(name, kind,
                  std::string("it holds \"") + static_cast<char>(c) + "\"" + where +
                      ", and names may not contain . ! ` [ or ].");
  }
  return Status::OK();
}

}  // namespace jet
