#include "webauthn_verifier.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/sha.h>

namespace verifier {
namespace {

struct Decoder {
  const Bytes& in;
  std::size_t pos = 0;

  std::optional<std::uint64_t> argument(std::uint8_t info) {
    if (info < 24) return info;
    int length = info == 24 ? 1 : info == 25 ? 2 : info == 26 ? 4 : info == 27 ? 8 : 0;
    if (length == 0 || pos + length > in.size()) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < length; ++i) v = (v << 8) | in[pos++];
    return v;
  }

  std::optional<Cbor> item(int depth) {
    if (depth > 16 || pos >= in.size()) return std::nullopt;
    const std::uint8_t initial = in[pos++];
    const int major = initial >> 5;
    auto arg = argument(initial & 31);
    if (!arg) return std::nullopt;
    switch (major) {
      case 0:
        if (*arg > INT64_MAX) return std::nullopt;
        return Cbor{static_cast<std::int64_t>(*arg)};
      case 1:
        if (*arg > INT64_MAX) return std::nullopt;
        return Cbor{-1 - static_cast<std::int64_t>(*arg)};
      case 2:
      case 3: {
        if (*arg > in.size() - pos) return std::nullopt;
        auto begin = in.begin() + static_cast<long>(pos);
        pos += *arg;
        if (major == 2) return Cbor{Bytes(begin, begin + static_cast<long>(*arg))};
        return Cbor{std::string(begin, begin + static_cast<long>(*arg))};
      }
      case 5: {
        CborMap map;
        for (std::uint64_t i = 0; i < *arg; ++i) {
          auto key = item(depth + 1);
          if (!key) return std::nullopt;
          auto value = item(depth + 1);
          if (!value) return std::nullopt;
          map.push_back({std::move(*key), std::move(*value)});
        }
        return Cbor{std::move(map)};
      }
      default:
        return std::nullopt;  // nothing else belongs in what we check
    }
  }
};

}  // namespace

bool operator==(const Cbor& a, const Cbor& b) { return a.value == b.value; }
bool operator==(const CborEntry& a, const CborEntry& b) { return a.key == b.key && a.value == b.value; }

const Cbor* Cbor::get(const Cbor& key) const {
  const auto* map = std::get_if<CborMap>(&value);
  if (map == nullptr) return nullptr;
  for (const auto& [k, v] : *map) {
    if (k == key) return &v;
  }
  return nullptr;
}

std::optional<Cbor> decode_cbor(const Bytes& data) {
  Decoder decoder{data};
  auto item = decoder.item(0);
  if (!item || decoder.pos != data.size()) return std::nullopt;
  return item;
}

std::optional<Bytes> from_base64url(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  Bytes out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    auto index = alphabet.find(c);
    if (index == std::string::npos) return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned>(index);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(buffer >> bits));
      buffer &= (1u << bits) - 1;
    }
  }
  return out;
}

Bytes sha256(const Bytes& data) {
  Bytes out(SHA256_DIGEST_LENGTH);
  SHA256(data.data(), data.size(), out.data());
  return out;
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::optional<AuthenticatorData> parse_authenticator_data(const Bytes& data) {
  if (data.size() < 37) return std::nullopt;
  AuthenticatorData out;
  out.rp_id_hash.assign(data.begin(), data.begin() + 32);
  out.flags = data[32];
  out.sign_count =
      (std::uint32_t(data[33]) << 24) | (std::uint32_t(data[34]) << 16) | (std::uint32_t(data[35]) << 8) | data[36];
  if ((out.flags & 0x40) == 0) {
    if (data.size() != 37) return std::nullopt;
    return out;
  }
  if (data.size() < 37 + 18) return std::nullopt;
  out.aaguid.assign(data.begin() + 37, data.begin() + 53);
  const std::size_t id_length = (std::size_t(data[53]) << 8) | data[54];
  if (data.size() < 55 + id_length) return std::nullopt;
  out.credential_id.assign(data.begin() + 55, data.begin() + 55 + static_cast<long>(id_length));
  out.credential_public_key = decode_cbor(Bytes(data.begin() + 55 + static_cast<long>(id_length), data.end()));
  if (!out.credential_public_key) return std::nullopt;
  return out;
}

bool is_es256_cose_key(const Cbor& key) {
  auto is = [&](std::int64_t label, std::int64_t expected) {
    const Cbor* v = key.get(Cbor{label});
    return v != nullptr && *v == Cbor{expected};
  };
  auto coordinate = [&](std::int64_t label) {
    const Cbor* v = key.get(Cbor{label});
    return v != nullptr && std::holds_alternative<Bytes>(v->value) && std::get<Bytes>(v->value).size() == 32;
  };
  return is(1, 2) && is(3, -7) && is(-1, 1) && coordinate(-2) && coordinate(-3);
}

bool verify_es256(const Cbor& cose_key, const Bytes& message, const Bytes& der_signature) {
  if (!is_es256_cose_key(cose_key)) return false;
  Bytes point{0x04};
  for (std::int64_t label : {-2, -3}) {
    const auto& c = std::get<Bytes>(cose_key.get(Cbor{label})->value);
    point.insert(point.end(), c.begin(), c.end());
  }
  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
  OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
  EVP_PKEY_CTX* from = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
  EVP_PKEY* key = nullptr;
  bool ok = from != nullptr && EVP_PKEY_fromdata_init(from) == 1 &&
            EVP_PKEY_fromdata(from, &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ok = ok && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
       EVP_DigestVerify(ctx, der_signature.data(), der_signature.size(), message.data(), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  EVP_PKEY_CTX_free(from);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(build);
  return ok;
}

}  // namespace verifier
