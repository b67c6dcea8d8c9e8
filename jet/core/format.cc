// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/format.h"

namespace jet {

const char* FileFormatName(FileFormat format) {
  switch (format) {
    case FileFormat::kJet3:
      return "Jet3";
    case FileFormat::kJet4:
      return "Jet4";
    case FileFormat::kAce12:
      return "ACE12";
    case FileFormat::kAce14:
      return "ACE14";
    case FileFormat::kAce15:
      return "ACE15";
    case FileFormat::kAce16:
      return "ACE16";
    case FileFormat::kAce17:
      return "ACE17";
  }
  return "unknown";
}

bool IsKnownColumnType(uint8_t code) {
  return (code >= 0x01 && code <= 0x0D) || (code >= 0x0F && code <= 0x14);
}

}  // namespace jet
