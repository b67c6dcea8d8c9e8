// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/agile_descriptor.h"

#include <charconv>
#include <string>
#include <string_view>

#include "core/coding.h"
#include "crypto/base64.h"
#include "crypto/xml_reader.h"

namespace jet::crypto {
namespace {

constexpr char kEncryptionNs[] = "http://schemas.microsoft.com/office/2006/encryption";
constexpr char kPasswordNs[] = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
constexpr char kCertificateNs[] =
    "http://schemas.microsoft.com/office/2006/keyEncryptor/certificate";
constexpr uint32_t kReservedFlags = 0x40;
constexpr size_t kPrefixLength = 8;  // version 4.4 and reserved flags
constexpr uint32_t kMaxSpinCount = 10'000'000;

Status Damaged(const std::string& what) {
  return Status::Corruption("The Agile encryption descriptor is damaged: " + what + ".");
}

Status NeedAttribute(const XmlElement& e, std::string_view name, const std::string** value) {
  *value = e.Attribute(name);
  if (*value == nullptr) {
    return Damaged("<" + e.local + "> lacks " + std::string(name));
  }
  return Status::OK();
}

Status NumberAttribute(const XmlElement& e, std::string_view name, uint32_t* out) {
  const std::string* v;
  JET_RETURN_IF_ERROR(NeedAttribute(e, name, &v));
  const char* end = v->data() + v->size();
  const auto [ptr, ec] = std::from_chars(v->data(), end, *out);
  if (v->empty() || ec != std::errc() || ptr != end) {
    return Damaged(std::string(name) + " is not a number");
  }
  return Status::OK();
}

Status BinaryAttribute(const XmlElement& e, std::string_view name, std::vector<uint8_t>* out) {
  const std::string* v;
  JET_RETURN_IF_ERROR(NeedAttribute(e, name, &v));
  if (!Base64Decode(*v, out)) return Damaged(std::string(name) + " is not valid base64");
  return Status::OK();
}

Status ReadParams(const XmlElement& e, AgileCipherParams* p) {
  JET_RETURN_IF_ERROR(NumberAttribute(e, "saltSize", &p->salt_size));
  JET_RETURN_IF_ERROR(NumberAttribute(e, "blockSize", &p->block_size));
  JET_RETURN_IF_ERROR(NumberAttribute(e, "keyBits", &p->key_bits));
  JET_RETURN_IF_ERROR(NumberAttribute(e, "hashSize", &p->hash_size));
  JET_RETURN_IF_ERROR(BinaryAttribute(e, "saltValue", &p->salt));
  const std::string *cipher, *chaining, *hash;
  JET_RETURN_IF_ERROR(NeedAttribute(e, "cipherAlgorithm", &cipher));
  JET_RETURN_IF_ERROR(NeedAttribute(e, "cipherChaining", &chaining));
  JET_RETURN_IF_ERROR(NeedAttribute(e, "hashAlgorithm", &hash));

  if (*cipher != "AES") {
    return Status::NotSupported("The database is encrypted with the " + *cipher +
                                " cipher, which this program cannot read.");
  }
  if (*chaining != "ChainingModeCBC") {
    return Status::NotSupported("The database is encrypted with " + *chaining +
                                " chaining, which this program cannot read.");
  }
  bool known = false;
  for (HashAlgorithm alg : {HashAlgorithm::kSha1, HashAlgorithm::kSha256, HashAlgorithm::kSha384,
                            HashAlgorithm::kSha512}) {
    if (*hash == HashName(alg)) {
      p->hash = alg;
      known = true;
    }
  }
  if (!known) {
    return Status::NotSupported("The database's encryption uses the " + *hash +
                                " hash, which this program cannot compute.");
  }
  if (p->key_bits != 128 && p->key_bits != 192 && p->key_bits != 256) {
    return Damaged("keyBits is not an AES key size");
  }
  if (p->block_size != 16) return Damaged("blockSize is not the AES block size");
  if (p->hash_size != HashSize(p->hash)) return Damaged("hashSize does not fit the hash");
  if (p->salt_size < 1 || p->salt_size > 64 || p->salt.size() != p->salt_size) {
    return Damaged("saltSize does not match the salt");
  }
  return Status::OK();
}

const XmlElement* Child(const XmlElement& e, std::string_view ns, std::string_view local) {
  for (const XmlElement& c : e.children) {
    if (c.ns == ns && c.local == local) return &c;
  }
  return nullptr;
}

bool WholeBlocks(const std::vector<uint8_t>& v, uint32_t block, size_t at_least) {
  return !v.empty() && v.size() % block == 0 && v.size() >= at_least;
}

void AppendParams(const AgileCipherParams& p, std::string* xml) {
  *xml += "saltSize=\"" + std::to_string(p.salt_size) + "\" blockSize=\"" +
          std::to_string(p.block_size) + "\" keyBits=\"" + std::to_string(p.key_bits) +
          "\" hashSize=\"" + std::to_string(p.hash_size) +
          "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" +
          std::string(HashName(p.hash)) + "\" saltValue=\"" +
          Base64Encode(p.salt.data(), p.salt.size()) + "\"";
}

}  // namespace

Status ParseAgileDescriptor(const uint8_t* blob, size_t len, AgileDescriptor* out) {
  if (len < kPrefixLength || Get16(blob) != 4 || Get16(blob + 2) != 4) {
    return Damaged("it does not start with version 4.4");
  }
  if (Get32(blob + 4) != kReservedFlags) return Damaged("its reserved flags are not 0x40");
  XmlElement root;
  JET_RETURN_IF_ERROR(ParseXml(
      std::string_view(reinterpret_cast<const char*>(blob + kPrefixLength), len - kPrefixLength),
      &root));
  if (root.ns != kEncryptionNs || root.local != "encryption") {
    return Damaged("the root element is not <encryption>");
  }
  const XmlElement* key_data = Child(root, kEncryptionNs, "keyData");
  if (key_data == nullptr) return Damaged("<keyData> is missing");
  JET_RETURN_IF_ERROR(ReadParams(*key_data, &out->key_data));

  const XmlElement* encryptors = Child(root, kEncryptionNs, "keyEncryptors");
  if (encryptors == nullptr) return Damaged("<keyEncryptors> is missing");
  const XmlElement* key = nullptr;
  bool certificate = false;
  for (const XmlElement& c : encryptors->children) {
    if (c.ns != kEncryptionNs || c.local != "keyEncryptor") continue;
    const std::string* uri = c.Attribute("uri");
    if (uri != nullptr && *uri == kPasswordNs) key = Child(c, kPasswordNs, "encryptedKey");
    if (uri != nullptr && *uri == kCertificateNs) certificate = true;
  }
  if (key == nullptr) {
    if (certificate) {
      return Status::NotSupported(
          "The database is encrypted for a certificate, not a password; this program cannot "
          "open it.");
    }
    return Damaged("it has no password key encryptor");
  }
  JET_RETURN_IF_ERROR(ReadParams(*key, &out->encryptor));
  JET_RETURN_IF_ERROR(NumberAttribute(*key, "spinCount", &out->spin_count));
  if (out->spin_count > kMaxSpinCount) return Damaged("spinCount is beyond any real value");
  JET_RETURN_IF_ERROR(
      BinaryAttribute(*key, "encryptedVerifierHashInput", &out->encrypted_verifier_hash_input));
  JET_RETURN_IF_ERROR(
      BinaryAttribute(*key, "encryptedVerifierHashValue", &out->encrypted_verifier_hash_value));
  JET_RETURN_IF_ERROR(BinaryAttribute(*key, "encryptedKeyValue", &out->encrypted_key_value));
  const uint32_t block = out->encryptor.block_size;
  if (!WholeBlocks(out->encrypted_verifier_hash_input, block, out->encryptor.salt_size) ||
      !WholeBlocks(out->encrypted_verifier_hash_value, block, out->encryptor.hash_size) ||
      !WholeBlocks(out->encrypted_key_value, block, out->key_data.key_bits / 8)) {
    return Damaged("an encrypted value has the wrong length");
  }
  return Status::OK();
}

std::vector<uint8_t> SerializeAgileDescriptor(const AgileDescriptor& d) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<encryption xmlns=\"";
  xml += kEncryptionNs;
  xml += "\" xmlns:p=\"";
  xml += kPasswordNs;
  xml += "\" xmlns:c=\"";
  xml += kCertificateNs;
  xml += "\"><keyData ";
  AppendParams(d.key_data, &xml);
  xml += "/><keyEncryptors><keyEncryptor uri=\"";
  xml += kPasswordNs;
  xml += "\"><p:encryptedKey spinCount=\"" + std::to_string(d.spin_count) + "\" ";
  AppendParams(d.encryptor, &xml);
  const auto b64 = [](const std::vector<uint8_t>& v) { return Base64Encode(v.data(), v.size()); };
  xml += " encryptedVerifierHashInput=\"" + b64(d.encrypted_verifier_hash_input) +
         "\" encryptedVerifierHashValue=\"" + b64(d.encrypted_verifier_hash_value) +
         "\" encryptedKeyValue=\"" + b64(d.encrypted_key_value) +
         "\"/></keyEncryptor></keyEncryptors></encryption>";

  uint8_t prefix[kPrefixLength];
  Put16(prefix, 4);
  Put16(prefix + 2, 4);
  Put32(prefix + 4, kReservedFlags);
  xml.insert(0, reinterpret_cast<const char*>(prefix), kPrefixLength);
  const std::vector<uint8_t> out(xml.begin(), xml.end());
  return out;
}

}  // namespace jet::crypto
