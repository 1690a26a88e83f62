// The credential store on the Secret Service (libsecret). Entries are items of the default
// collection carrying our own schema's attributes "service" and "user"; the secret is the text.
//
// libsecret silently skips items of a locked collection, so a lookup there would read as "no
// entry"; every operation checks the lock first and reports it as an error instead. Nothing here
// ever falls back to another storage or writes a secret anywhere else.
#include <glib.h>
#include <libsecret/secret.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/credentials/credential_store.h"

namespace voram::platform {
namespace {

const SecretSchema kSchema = {
    "com.voram.desktop.Credential",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
};

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct GObjectUnref {
  void operator()(gpointer o) const { g_object_unref(o); }
};
struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct SecretValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
struct ItemListFree {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using CollectionPtr = std::unique_ptr<SecretCollection, GObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using ItemList = std::unique_ptr<GList, ItemListFree>;

Error error_from(GError* raw) {
  ErrorPtr error(raw);
  return Error{error ? error->message : "unknown Secret Service error"};
}

class SecretEntry : public CredentialEntry {
 public:
  SecretEntry(ServicePtr service, std::string service_name, std::string user)
      : service_(std::move(service)), service_name_(std::move(service_name)), user_(std::move(user)) {}

  SecretRead read() override {
    auto collection = unlocked_default_collection();
    if (!collection) return Error{collection.error()};
    if (!collection.value()) return std::optional<std::string>();  // no keyring yet: nothing stored
    auto items = search(collection.value().get(), SECRET_SEARCH_LOAD_SECRETS);
    if (!items) return Error{items.error()};
    if (!items.value()) return std::optional<std::string>();
    auto* item = static_cast<SecretItem*>(items.value()->data);
    ValuePtr value(secret_item_get_secret(item));
    if (!value) return SecretRead::damaged_entry("the keyring item's secret could not be loaded");
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Every secret of ours is text.
    if (!g_utf8_validate(bytes, static_cast<gssize>(length), nullptr))
      return SecretRead::damaged_entry("the keyring item's secret is not text");
    return std::optional<std::string>(std::string(bytes, length));
  }

  Status write(const std::string& secret) override {
    auto collection = unlocked_default_collection();
    if (!collection) return Error{collection.error()};
    if (!collection.value()) return Error{"the keyring has no default collection"};
    ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    auto attributes = attributes_table();
    const std::string label = service_name_ + " (" + user_ + ")";
    GError* error = nullptr;
    // REPLACE keeps exactly one item per (service, user).
    SecretItem* item = secret_item_create_sync(collection.value().get(), &kSchema, attributes.get(), label.c_str(),
                                               value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, &error);
    if (!item) return error_from(error);
    g_object_unref(item);
    return success();
  }

  Result<bool> remove() override {
    auto collection = unlocked_default_collection();
    if (!collection) return Error{collection.error()};
    if (!collection.value()) return false;
    auto items = search(collection.value().get(), SECRET_SEARCH_ALL);
    if (!items) return Error{items.error()};
    bool removed = false;
    for (GList* l = items.value().get(); l; l = l->next) {
      GError* error = nullptr;
      if (!secret_item_delete_sync(static_cast<SecretItem*>(l->data), nullptr, &error)) return error_from(error);
      removed = true;
    }
    return removed;
  }

 private:
  // The default collection, or null when the keyring has none; an error when it is locked.
  Result<CollectionPtr> unlocked_default_collection() {
    GError* error = nullptr;
    CollectionPtr collection(secret_collection_for_alias_sync(service_.get(), SECRET_COLLECTION_DEFAULT,
                                                              SECRET_COLLECTION_NONE, nullptr, &error));
    if (error) return error_from(error);
    if (collection && secret_collection_get_locked(collection.get())) return Error{"the keyring is locked"};
    return collection;
  }

  AttributesPtr attributes_table() const {
    return AttributesPtr(
        secret_attributes_build(&kSchema, "service", service_name_.c_str(), "user", user_.c_str(), nullptr));
  }

  Result<ItemList> search(SecretCollection* collection, SecretSearchFlags flags) const {
    auto attributes = attributes_table();
    GError* error = nullptr;
    ItemList items(secret_collection_search_sync(collection, &kSchema, attributes.get(), flags, nullptr, &error));
    if (error) return error_from(error);
    return items;
  }

  ServicePtr service_;
  std::string service_name_;
  std::string user_;
};

class SecretCredentialStore : public CredentialStore {
 public:
  Result<std::unique_ptr<CredentialEntry>> open(const std::string& service, const std::string& user) override {
    GError* error = nullptr;
    // Opening a session proves the Secret Service answers before anything is read or written.
    ServicePtr proxy(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!proxy) return error_from(error);
    return std::unique_ptr<CredentialEntry>(new SecretEntry(std::move(proxy), service, user));
  }
};

}  // namespace

CredentialStore& system_credential_store() {
  static SecretCredentialStore store;
  return store;
}

}  // namespace voram::platform
