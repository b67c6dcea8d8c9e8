// Copyright 2026 Harrowfen. All rights reserved.
//
// A small, strict XML reader for the Agile encryption descriptor: elements, attributes
// and namespaces only. Text between elements must be whitespace; comments and the XML
// declaration are skipped; DOCTYPE, entities other than the five predefined ones, CDATA
// and processing instructions are refused. Size and depth are bounded.

#ifndef TABLOQUILL_JET_CRYPTO_XML_READER_H_
#define TABLOQUILL_JET_CRYPTO_XML_READER_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jet/status.h"

namespace jet::crypto {

struct XmlElement {
  std::string ns;     // namespace URI, empty when none
  std::string local;  // name without prefix
  // Attributes other than namespace declarations, with their values unescaped. The
  // descriptor's attributes carry no prefix, so they are kept by plain name.
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlElement> children;

  // Null when the attribute is absent.
  const std::string* Attribute(std::string_view name) const;
};

// Parses a whole document into its root element. Corruption on anything malformed.
Status ParseXml(std::string_view text, XmlElement* root);

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_XML_READER_H_
