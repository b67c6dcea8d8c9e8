// Copyright 2026 Harrowfen. All rights reserved.
//
// A small streaming JSON writer with indentation, enough for the dump format.

#ifndef TABLOQUILL_JET_TOOL_JSON_WRITER_H_
#define TABLOQUILL_JET_TOOL_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jetdb {

// Writes JSON into the caller's string as calls arrive; containers must be closed in the order
// they were opened, and each value inside an object must follow a Key call. For example
// BeginObject, Key("a"), Int(1), EndObject gives an opening brace, then a line holding one space
// and "a": 1, then a closing brace on its own line.
class JsonWriter {
 public:
  explicit JsonWriter(std::string* out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // Starts a member of the current object; the value follows.
  void Key(std::string_view key) {
    Separate();
    Quote(key);
    out_->append(": ");
    after_key_ = true;
  }
  void String(std::string_view s) {
    Separate();
    Quote(s);
  }
  void Raw(std::string_view literal) {  // numbers, true/false/null
    Separate();
    out_->append(literal);
  }
  void Null() { Raw("null"); }
  void Bool(bool b) { Raw(b ? "true" : "false"); }
  void Int(int64_t v) { Raw(std::to_string(v)); }

 private:
  // A value right after a key stays on the key's line; any other item in a container gets a comma
  // unless it is the container's first member, then a new indented line. At top level nothing is
  // added.
  void Separate() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (!counts_.empty()) {
      if (counts_.back()++ > 0) out_->push_back(',');
      NewLine();
    }
  }
  void Open(char c) {
    Separate();
    out_->push_back(c);
    counts_.push_back(0);
  }
  // An empty container closes right after its opening, as {} or []; otherwise the closing
  // character goes on its own line, indented to the outer depth because the count was popped
  // first.
  void Close(char c) {
    bool empty = counts_.back() == 0;
    counts_.pop_back();
    if (!empty) NewLine();
    out_->push_back(c);
  }
  void NewLine() {
    out_->push_back('\n');
    // One space of indentation per open container.
    out_->append(counts_.size(), ' ');
  }
  void Quote(std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    out_->push_back('"');
    for (char ch : s) {
      unsigned char c = static_cast<unsigned char>(ch);
      switch (c) {
        case '"':
          out_->append("\\\"");
          break;
        case '\\':
          out_->append("\\\\");
          break;
        case '\n':
          out_->append("\\n");
          break;
        case '\r':
          out_->append("\\r");
          break;
        case '\t':
          out_->append("\\t");
          break;
        case '\b':
          out_->append("\\b");
          break;
        case '\f':
          out_->append("\\f");
          break;
        default:
          if (c < 0x20) {
            out_->append("\\u00");
            out_->push_back(kHex[c >> 4]);
            out_->push_back(kHex[c & 15]);
          } else {
            out_->push_back(static_cast<char>(c));
          }
      }
    }
    out_->push_back('"');
  }

  std::string* out_;
  std::vector<int> counts_;  // members written so far, per open container
  bool after_key_ = false;
};

}  // namespace jetdb

#endif  // TABLOQUILL_JET_TOOL_JSON_WRITER_H_
