/*
 * Answers questions about members by decoding their documents afresh on each call; only the
 * per-thread collator outlives a call. A lookup by id first checks that the id can be one path
 * segment and then reads a single document, while the other searches scan the whole collection.
 * The scan callbacks return no value, so a search keeps its result in a captured variable and
 * passes over the documents that can no longer change it. Being able to sign in depends on two
 * records: the active flag in the member and the hash in the PIN record.
 */
#include "core/identity/members.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

#include "core/base/store_error.h"
#include "core/store/paths.h"

namespace quelvo::identity {
namespace {

// es-AR collation orders "Ñ" after "N" and ignores accents at the first level, as people
// expect a list of names to read. The collator is expensive to make, so each thread keeps one.
const icu::Collator* nameCollator() {
  // The initializer runs once per thread, so a failed creation leaves null for that thread's whole
  // life and its names are compared as plain bytes from then on.
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(
        icu::Collator::createInstance(icu::Locale("es", "AR"), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return collator.get();
}

// Only UCOL_LESS counts as before, so two names that collate as equal are before each other in
// neither direction, as std::stable_sort requires of its comparison.
bool nameBefore(const std::string& a, const std::string& b) {
  const icu::Collator* collator = nameCollator();
  if (collator == nullptr) return a < b;
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult order = collator->compareUTF8(a, b, status);
  return U_SUCCESS(status) ? order == UCOL_LESS : a < b;
}

}  // namespace

std::optional<Member> memberById(const Store& store, std::string_view id) {
  if (!isDocumentId(id)) return std::nullopt;
  DocumentPtr document = store.get(memberPath(id));
  if (document == nullptr) return std::nullopt;
  return memberFromDocument(std::string(id), *document);
}

std::vector<Member> listMembers(const Store& store) {
  std::vector<Member> members;
  store.forEachIn(kMembers, [&](std::string_view id, const DocumentPtr& document) {
    members.push_back(memberFromDocument(std::string(id), *document));
  });
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    if (a.dueno != b.dueno) return a.dueno;
    return nameBefore(a.fullName, b.fullName);
  });
  return members;
}

std::optional<std::string> storedPinHash(const Store& store, std::string_view id) {
  if (!isDocumentId(id)) return std::nullopt;
  DocumentPtr record = store.get(pinRecordPath(id));
  if (record == nullptr) return std::nullopt;
  const Value* hash = record->find("hash");
  if (hash == nullptr || !hash->isString() || hash->asString().empty()) return std::nullopt;
  return hash->asString();
}

bool hasOwner(const Store& store) {
  bool found = false;
  store.forEachIn(kMembers, [&](std::string_view id, const DocumentPtr& document) {
    // Without this return a later member who is no owner would overwrite the true already found.
    if (found) return;
    Member member = memberFromDocument(std::string(id), *document);
    // The PIN record is read last, so only active owners cost a second lookup.
    found = member.dueno && member.active && storedPinHash(store, id).has_value();
  });
  return found;
}

std::vector<Member> signInCandidates(const Store& store) {
  std::vector<Member> members = listMembers(store);
  std::erase_if(members, [&](const Member& member) {
    return !member.active || !storedPinHash(store, member.id).has_value();
  });
  return members;
}

void checkProfessionalExists(const Store& store, std::string_view professionalId) {
  if (!isDocumentId(professionalId) ||
      store.get(documentPath(kProfessionals, professionalId)) == nullptr) {
    throw StoreError("not-found", "Profesional inexistente.");
  }
}

std::optional<Member> linkedUser(const Store& store, std::string_view professionalId) {
  std::optional<Member> first;
  store.forEachIn(kMembers, [&](std::string_view id, const DocumentPtr& document) {
    // Makes the answer independent of the scan order: with "b" held, "c" is skipped undecoded,
    // while "a" is decoded and replaces "b" if it qualifies.
    if (first && first->id < id) return;
    Member member = memberFromDocument(std::string(id), *document);
    if (member.active && member.role == kRoleProfessional &&
        member.professionalId == professionalId) {
      first = std::move(member);
    }
  });
  return first;
}

bool professionalHasUser(const Store& store, std::string_view professionalId,
                         std::string_view exceptId) {
  bool found = false;
  store.forEachIn(kMembers, [&](std::string_view id, const DocumentPtr& document) {
    if (found || id == exceptId) return;
    Member member = memberFromDocument(std::string(id), *document);
    found = member.active && member.role == kRoleProfessional &&
            member.professionalId == professionalId;
  });
  return found;
}

}  // namespace quelvo::identity
