// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/xml_reader.h"

#include <map>

namespace jet::crypto {
namespace {

// Input size, nesting depth and total element count are bounded, so an oversized or deeply nested
// descriptor is refused before it can exhaust the stack or memory.
constexpr size_t kMaxDocument = 64 * 1024;
constexpr int kMaxDepth = 16;
constexpr size_t kMaxElements = 256;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ASCII only: a name ends at the first other byte, which then fails whatever check comes next.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

using Namespaces = std::map<std::string, std::string>;  // prefix ("" = default) -> URI

// Recursive-descent reader over one view of the text. pos_ is the single cursor every method
// advances, and elements_ counts across the whole document. The text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Status Document(XmlElement* root) {
    if (s_.size() > kMaxDocument) return Bad("it is too large");
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // UTF-8 byte order mark
    JET_RETURN_IF_ERROR(Misc());
    if (s_.substr(pos_, 5) == "<?xml") {
      // The declaration's content is not checked; everything up to the first "?>" is skipped.
      const size_t end = s_.find("?>", pos_);
      if (end == std::string_view::npos) return Bad("the XML declaration is not closed");
      pos_ = end + 2;
    }
    JET_RETURN_IF_ERROR(Misc());
    if (pos_ >= s_.size() || s_[pos_] != '<') return Bad("there is no root element");
    Namespaces ns;
    JET_RETURN_IF_ERROR(Element(ns, 0, root));
    JET_RETURN_IF_ERROR(Misc());
    if (pos_ != s_.size()) return Bad("content follows the root element");
    return Status::OK();
  }

 private:
  static Status Bad(const char* why) {
    return Status::Corruption(std::string("The encryption descriptor's XML is malformed: ") + why +
                              ".");
  }

  // Whitespace and comments.
  Status Misc() {
    // Loops so whitespace and any number of comments can alternate. At the end of the text, substr
    // is shorter than "<!--", so the loop returns OK.
    for (;;) {
      while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
      if (s_.substr(pos_, 4) != "<!--") return Status::OK();
      const size_t end = s_.find("-->", pos_ + 4);
      if (end == std::string_view::npos) return Bad("a comment is not closed");
      pos_ = end + 3;
    }
  }

  // Returns false without moving pos_ when no name character is there.
  bool Name(std::string* out) {
    const size_t start = pos_;
    while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
    if (pos_ == start) return false;
    out->assign(s_.substr(start, pos_ - start));
    return true;
  }

  // Only the opening quote closes the value, so "it's" may sit in double quotes. For example,
  // "a&amp;b" yields a&b; a numeric reference such as &#38; matches no entry and is refused.
  Status AttributeValue(std::string* out) {
    if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
      return Bad("an attribute value is not quoted");
    }
    const char quote = s_[pos_++];
    out->clear();
    while (pos_ < s_.size() && s_[pos_] != quote) {
      const char c = s_[pos_];
      if (c == '<') return Bad("an attribute value holds '<'");
      if (c != '&') {
        out->push_back(c);
        ++pos_;
        continue;
      }
      static constexpr std::pair<std::string_view, char> kEntities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      bool known = false;
      for (const auto& [entity, ch] : kEntities) {
        if (s_.substr(pos_, entity.size()) == entity) {
          out->push_back(ch);
          pos_ += entity.size();
          known = true;
          break;
        }
      }
      if (!known) return Bad("an attribute uses an unknown entity");
    }
    if (pos_ >= s_.size()) return Bad("an attribute value is not closed");
    ++pos_;
    return Status::OK();
  }

  // Splits at the first colon: "p:x" gives prefix p and local x, while "a:b:c" fails because its
  // local part keeps a colon. An unprefixed name with no default namespace gets an empty URI.
  static Status Resolve(const Namespaces& ns, const std::string& qname, std::string* uri,
                        std::string* local) {
    const size_t colon = qname.find(':');
    const std::string prefix = colon == std::string::npos ? "" : qname.substr(0, colon);
    *local = colon == std::string::npos ? qname : qname.substr(colon + 1);
    if (local->empty() || local->find(':') != std::string::npos) return Bad("a name is invalid");
    const auto it = ns.find(prefix);
    if (it == ns.end()) {
      if (!prefix.empty()) return Bad("a namespace prefix is not declared");
      uri->clear();
    } else {
      *uri = it->second;
    }
    return Status::OK();
  }

  Status Element(const Namespaces& outer, int depth, XmlElement* out) {
    // Both limits are checked before anything is read. The root is depth 0, so at most 16 levels
    // nest.
    if (depth >= kMaxDepth) return Bad("elements are nested too deeply");
    if (++elements_ > kMaxElements) return Bad("it has too many elements");
    ++pos_;  // '<'
    // Comments are consumed by Misc before an element is entered, so '!' here is a DOCTYPE or
    // CDATA and '?' a processing instruction.
    if (pos_ < s_.size() && (s_[pos_] == '!' || s_[pos_] == '?')) {
      return Bad("it holds a declaration or instruction that is not allowed");
    }
    std::string qname;
    if (!Name(&qname)) return Bad("an element has no name");

    // Copied so declarations on this tag reach only this element and its descendants, not its
    // siblings.
    Namespaces ns = outer;
    std::vector<std::pair<std::string, std::string>> raw;
    bool empty = false;
    for (;;) {
      // If the pass skips no whitespace and then finds an attribute, two attributes touch, as in
      // b="1"c="2".
      const size_t before = pos_;
      while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
      if (pos_ >= s_.size()) return Bad("a tag is not closed");
      if (s_[pos_] == '>') {
        ++pos_;
        break;
      }
      if (s_.substr(pos_, 2) == "/>") {
        pos_ += 2;
        empty = true;
        break;
      }
      if (pos_ == before) return Bad("attributes are not separated by space");
      std::string name, value;
      if (!Name(&name)) return Bad("an attribute has no name");
      while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
      if (pos_ >= s_.size() || s_[pos_] != '=') return Bad("an attribute has no value");
      ++pos_;
      while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
      JET_RETURN_IF_ERROR(AttributeValue(&value));
      for (const auto& [seen, unused] : raw) {
        if (seen == name) return Bad("an attribute is repeated");
      }
      // Declarations take effect as read, and the element's own name is resolved only after the
      // tag ends, so <p:a xmlns:p="u"> puts a in namespace u.
      if (name == "xmlns") {
        ns[""] = value;
      } else if (name.rfind("xmlns:", 0) == 0) {
        ns[name.substr(6)] = value;
      }
      raw.emplace_back(std::move(name), std::move(value));
    }

    JET_RETURN_IF_ERROR(Resolve(ns, qname, &out->ns, &out->local));
    for (auto& [name, value] : raw) {
      if (name == "xmlns" || name.rfind("xmlns:", 0) == 0) continue;
      out->attributes.emplace_back(std::move(name), std::move(value));
    }
    if (empty) return Status::OK();

    for (;;) {
      while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
      if (pos_ >= s_.size()) return Bad("an element is not closed");
      if (s_[pos_] != '<') return Bad("it holds text where only elements belong");
      if (s_.substr(pos_, 4) == "<!--") {
        JET_RETURN_IF_ERROR(Misc());
        continue;
      }
      if (s_.substr(pos_, 2) == "</") {
        pos_ += 2;
        std::string closing;
        // The closing name must equal the opening qualified name exactly, prefix included.
        if (!Name(&closing) || closing != qname) return Bad("a closing tag does not match");
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
        if (pos_ >= s_.size() || s_[pos_] != '>') return Bad("a closing tag is not closed");
        ++pos_;
        return Status::OK();
      }
      // The child is appended first and parsed in place. Later appends may move it, but only after
      // its recursion has returned.
      out->children.emplace_back();
      JET_RETURN_IF_ERROR(Element(ns, depth + 1, &out->children.back()));
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
  size_t elements_ = 0;
};

}  // namespace

// Linear scan returning the first match. The pointer is valid while attributes is unchanged. The
// parser refuses repeated names, so parsed elements match at most once.
const std::string* XmlElement::Attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Clears *root first. On failure it may still hold the part of the tree read before the error.
Status ParseXml(std::string_view text, XmlElement* root) {
  *root = XmlElement();
  return Parser(text).Document(root);
}

}  // namespace jet::crypto
