// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/agile.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>

#include "core/coding.h"
#include "crypto/jet_rc4_codec.h"
#include "crypto/password.h"

namespace jet::crypto {
namespace {

// Filler used wherever a value must be lengthened to fit a key or IV.
constexpr uint8_t kPadByte = 0x36;
constexpr uint32_t kNewSpinCount = 100'000;
constexpr uint32_t kNewSaltSize = 16;

// Cuts `v` to `n` bytes or pads it with 0x36.
void FitTo(size_t n, SecretBytes* v) { v->resize(n, kPadByte); }

// The IV the encryptor uses: its salt, fitted to the block size.
SecretBytes SaltIv(const AgileCipherParams& p) {
  // The encryptor salt serves as the IV for all three password-protected values. With a 16-byte
  // salt and 16-byte blocks it is used as is.
  SecretBytes iv(p.salt.begin(), p.salt.end());
  FitTo(p.block_size, &iv);
  return iv;
}

// AES-CBC over a copy of `in` with the key derived for `block_key`.
Status CryptValue(const AgileCipherParams& p, const SecretBytes& spun, const uint8_t block_key[8],
                  bool encrypt, const uint8_t* in, size_t n, SecretBytes* out) {
  SecretBytes key;
  // Each value gets its own key: the spun hash is hashed with that value's block key, then cut to
  // key_bits/8 bytes.
  JET_RETURN_IF_ERROR(AgileDerivedKey(p.hash, spun, block_key, p.key_bits / 8, &key));
  AesCbc aes;
  JET_RETURN_IF_ERROR(aes.SetKey(key.data(), key.size()));
  // The input is copied first because AES works in place. n must be a whole number of blocks, or
  // the AES call fails.
  out->assign(in, in + n);
  const SecretBytes iv = SaltIv(p);
  return encrypt ? aes.Encrypt(iv.data(), out->data(), out->size())
                 : aes.Decrypt(iv.data(), out->data(), out->size());
}

Status RandomBytes(uint8_t* out, size_t n) {
  // RAND_bytes takes an int count. Any failure becomes an IOError, so no key is built from
  // unfilled bytes.
  if (RAND_bytes(out, static_cast<int>(n)) != 1) {
    return Status::IOError("The operating system gave no random bytes for a new key.");
  }
  return Status::OK();
}

std::vector<uint8_t> ToVector(const SecretBytes& v) { return {v.begin(), v.end()}; }

}  // namespace

Status AgileSpunHash(HashAlgorithm alg, const std::vector<uint8_t>& salt,
                     const SecretBytes& password, uint32_t spin_count, SecretBytes* out) {
  Digest digest(alg);
  const size_t n = digest.size();
  // Starts from H(salt || password). Then each of spin_count rounds computes H(round number ||
  // previous hash), with the round number written by Put32 into four bytes; the output keeps the
  // digest's size throughout.
  out->assign(n, 0);
  JET_RETURN_IF_ERROR(digest.Init());
  JET_RETURN_IF_ERROR(digest.Update(salt.data(), salt.size()));
  JET_RETURN_IF_ERROR(digest.Update(password.data(), password.size()));
  JET_RETURN_IF_ERROR(digest.Final(out->data()));
  uint8_t counter[4];
  // A spin count of 0 leaves the plain H(salt || password).
  for (uint32_t i = 0; i < spin_count; ++i) {
    Put32(counter, i);
    JET_RETURN_IF_ERROR(digest.Init());
    JET_RETURN_IF_ERROR(digest.Update(counter, 4));
    JET_RETURN_IF_ERROR(digest.Update(out->data(), n));
    JET_RETURN_IF_ERROR(digest.Final(out->data()));
  }
  return Status::OK();
}

Status AgileDerivedKey(HashAlgorithm alg, const SecretBytes& spun, const uint8_t block_key[8],
                       size_t key_bytes, SecretBytes* out) {
  Digest digest(alg);
  // H(spun || block_key), resized to key_bytes. e.g. SHA-512 gives 64 bytes and a 256-bit key
  // keeps the first 32; a digest shorter than the key is padded with 0x36.
  out->assign(digest.size(), 0);
  JET_RETURN_IF_ERROR(digest.Init());
  JET_RETURN_IF_ERROR(digest.Update(spun.data(), spun.size()));
  JET_RETURN_IF_ERROR(digest.Update(block_key, 8));
  JET_RETURN_IF_ERROR(digest.Final(out->data()));
  FitTo(key_bytes, out);
  return Status::OK();
}

Status AgilePageIv(Digest* digest, const std::vector<uint8_t>& salt, const uint8_t block[4],
                   size_t block_size, uint8_t* iv) {
  uint8_t hash[kMaxHashSize];
  JET_RETURN_IF_ERROR(digest->Init());
  JET_RETURN_IF_ERROR(digest->Update(salt.data(), salt.size()));
  JET_RETURN_IF_ERROR(digest->Update(block, 4));
  JET_RETURN_IF_ERROR(digest->Final(hash));
  // The IV is H(salt || block), cut to block_size or padded with 0x36 when the digest is shorter.
  // hash is sized kMaxHashSize so that any supported digest fits.
  const size_t n = std::min(block_size, digest->size());
  std::copy(hash, hash + n, iv);
  std::fill(iv + n, iv + block_size, kPadByte);
  return Status::OK();
}

Status AgilePageIv(HashAlgorithm alg, const std::vector<uint8_t>& salt, const uint8_t block[4],
                   size_t block_size, uint8_t* iv) {
  Digest digest(alg);
  // Builds a one-off Digest; the codec uses the other overload to reuse its own.
  return AgilePageIv(&digest, salt, block, block_size, iv);
}

// iv_digest_ is built once for the key data's hash and reused by Iv for every page; name_ joins
// the key size in bits with the hash name.
AgileCodec::AgileCodec(const AgileCipherParams& key_data, uint32_t database_key)
    : key_data_(key_data),
      database_key_(database_key),
      iv_digest_(key_data.hash),
      name_("Agile AES-" + std::to_string(key_data.key_bits) + "/" +
            std::string(HashName(key_data.hash))) {}

Status AgileCodec::Init(const SecretBytes& secret_key) {
  // Uses the first key_bits/8 bytes of the secret key; Open and Create each supply at least that
  // many.
  return aes_.SetKey(secret_key.data(), key_data_.key_bits / 8);
}

Status AgileCodec::Open(const AgileDescriptor& d, uint32_t database_key,
                        const SecretBytes& password, std::unique_ptr<PageCodec>* out) {
  const AgileCipherParams& p = d.encryptor;
  // These lengths guard the reads below. The hash reads salt_size bytes of the decrypted input and
  // the compare reads hash_size bytes of the decrypted value, each output as long as its encrypted
  // source.
  if (d.encrypted_verifier_hash_input.size() < p.salt_size ||
      d.encrypted_verifier_hash_value.size() < p.hash_size ||
      d.encrypted_key_value.size() < d.key_data.key_bits / 8) {
    return Status::Corruption("The Agile encryption descriptor holds values that are too short.");
  }
  SecretBytes spun, input, value, secret_key;
  // The password values use the encryptor's salt and hash; key_data is used only once the secret
  // key is recovered.
  JET_RETURN_IF_ERROR(AgileSpunHash(p.hash, p.salt, password, d.spin_count, &spun));
  JET_RETURN_IF_ERROR(CryptValue(p, spun, kAgileVerifierInputBlock, false,
                                 d.encrypted_verifier_hash_input.data(),
                                 d.encrypted_verifier_hash_input.size(), &input));
  JET_RETURN_IF_ERROR(CryptValue(p, spun, kAgileVerifierValueBlock, false,
                                 d.encrypted_verifier_hash_value.data(),
                                 d.encrypted_verifier_hash_value.size(), &value));
  // The verifier input is salt-sized; what follows in its last block is padding.
  SecretBytes hash(p.hash_size, 0);
  Digest digest(p.hash);
  JET_RETURN_IF_ERROR(digest.Init());
  JET_RETURN_IF_ERROR(digest.Update(input.data(), p.salt_size));
  JET_RETURN_IF_ERROR(digest.Final(hash.data()));
  // CRYPTO_memcmp takes the same time wherever the bytes differ. A mismatch means a wrong or
  // missing password, and the flag tells PasswordRefused whether one was given.
  if (CRYPTO_memcmp(hash.data(), value.data(), p.hash_size) != 0) {
    return PasswordRefused(!password.empty());
  }

  // The page key is unsealed only after the password checks out.
  JET_RETURN_IF_ERROR(CryptValue(p, spun, kAgileKeyValueBlock, false, d.encrypted_key_value.data(),
                                 d.encrypted_key_value.size(), &secret_key));
  // The codec gets key_data, whose salt and block size drive the page IVs, not the encryptor
  // parameters.
  std::unique_ptr<AgileCodec> codec(new AgileCodec(d.key_data, database_key));
  JET_RETURN_IF_ERROR(codec->Init(secret_key));
  *out = std::move(codec);
  return Status::OK();
}

Status AgileCodec::Create(const SecretBytes& password, uint32_t database_key, AgileDescriptor* d,
                          std::unique_ptr<PageCodec>* out) {
  AgileCipherParams params;
  params.salt_size = kNewSaltSize;
  params.block_size = kAesBlockSize;
  params.key_bits = 256;
  params.hash = HashAlgorithm::kSha512;
  params.hash_size = HashSize(params.hash);
  *d = AgileDescriptor();
  // key_data and encryptor share every setting, but each gets its own random salt below.
  d->key_data = params;
  d->encryptor = params;
  d->spin_count = kNewSpinCount;
  d->key_data.salt.resize(kNewSaltSize);
  d->encryptor.salt.resize(kNewSaltSize);
  JET_RETURN_IF_ERROR(RandomBytes(d->key_data.salt.data(), kNewSaltSize));
  JET_RETURN_IF_ERROR(RandomBytes(d->encryptor.salt.data(), kNewSaltSize));

  SecretBytes secret_key(params.key_bits / 8), input(kNewSaltSize), spun, sealed;
  // The secret key is 32 random bytes and the verifier input 16 random bytes; the input's SHA-512
  // hash becomes the 64-byte verifier value.
  JET_RETURN_IF_ERROR(RandomBytes(secret_key.data(), secret_key.size()));
  JET_RETURN_IF_ERROR(RandomBytes(input.data(), input.size()));
  SecretBytes input_hash(params.hash_size, 0);
  Digest digest(params.hash);
  JET_RETURN_IF_ERROR(digest.Init());
  JET_RETURN_IF_ERROR(digest.Update(input.data(), input.size()));
  JET_RETURN_IF_ERROR(digest.Final(input_hash.data()));

  const AgileCipherParams& p = d->encryptor;
  // Sealing follows the same derivation Open uses, so Open with the same password recovers these
  // values.
  JET_RETURN_IF_ERROR(AgileSpunHash(p.hash, p.salt, password, d->spin_count, &spun));
  // Every value here is already a whole number of AES blocks (16, 64 and 32 bytes).
  JET_RETURN_IF_ERROR(
      CryptValue(p, spun, kAgileVerifierInputBlock, true, input.data(), input.size(), &sealed));
  d->encrypted_verifier_hash_input = ToVector(sealed);
  JET_RETURN_IF_ERROR(CryptValue(p, spun, kAgileVerifierValueBlock, true, input_hash.data(),
                                 input_hash.size(), &sealed));
  d->encrypted_verifier_hash_value = ToVector(sealed);
  JET_RETURN_IF_ERROR(CryptValue(p, spun, kAgileKeyValueBlock, true, secret_key.data(),
                                 secret_key.size(), &sealed));
  d->encrypted_key_value = ToVector(sealed);

  // As in Open, the codec is keyed with the random secret key, never with the password hash.
  std::unique_ptr<AgileCodec> codec(new AgileCodec(d->key_data, database_key));
  JET_RETURN_IF_ERROR(codec->Init(secret_key));
  *out = std::move(codec);
  return Status::OK();
}

Status AgileCodec::Iv(uint32_t page_no, size_t size, uint8_t* iv) {
  // Pages must be whole blocks for the unpadded CBC below.
  if (size % key_data_.block_size != 0) {
    return Status::InvalidArgument("An encrypted page must be a whole number of AES blocks.");
  }
  // A page's IV never changes; a writer encrypts the same few pages row after row.
  IvSlot& slot = ivs_[page_no % kIvSlots];
  // A small direct-mapped cache: page_no picks a slot, and a hit needs the slot to hold that exact
  // page.
  if (slot.page != page_no) {
    uint8_t block[4];
    // PageBlockBytes turns the database key and page number into the four block bytes hashed with
    // the salt.
    PageBlockBytes(database_key_, page_no, block);
    // The slot is cleared before the IV is recomputed, so a failed derivation does not leave it
    // naming page_no over a half-written IV.
    slot.page = 0;
    JET_RETURN_IF_ERROR(
        AgilePageIv(&iv_digest_, key_data_.salt, block, key_data_.block_size, slot.iv));
    slot.page = page_no;
  }
  std::copy(slot.iv, slot.iv + kAesBlockSize, iv);
  return Status::OK();
}

Status AgileCodec::DecodeInPlace(uint32_t page_no, char* page, size_t size) {
  uint8_t iv[kAesBlockSize];
  JET_RETURN_IF_ERROR(Iv(page_no, size, iv));
  // Decoding and encoding derive the same IV for a page, so encrypting and then decrypting
  // restores it.
  return aes_.Decrypt(iv, AsBytes(page), size);
}

Status AgileCodec::EncodeInPlace(uint32_t page_no, char* page, size_t size) {
  uint8_t iv[kAesBlockSize];
  JET_RETURN_IF_ERROR(Iv(page_no, size, iv));
  return aes_.Encrypt(iv, AsBytes(page), size);
}

}  // namespace jet::crypto
