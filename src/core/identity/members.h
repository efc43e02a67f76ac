// Members: reading who may sign in. Every function reads the store's committed state and
// writes nothing. Single-threaded, like the Store.
#ifndef QUELVO_CORE_IDENTITY_MEMBERS_H_
#define QUELVO_CORE_IDENTITY_MEMBERS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/identity/member.h"
#include "core/store/store.h"

namespace quelvo::identity {

// The member, or nothing (also for an id that is not one path segment).
std::optional<Member> memberById(const Store& store, std::string_view id);

// Every member: owners first, then by fullName in es-AR collation; equal names keep their
// stored order.
std::vector<Member> listMembers(const Store& store);

// The stored PIN hash of the member, or nothing when there is no PIN record or it holds no
// hash text.
std::optional<std::string> storedPinHash(const Store& store, std::string_view id);

// True when an active owner with a PIN record exists: someone can sign in and administer.
bool hasOwner(const Store& store);

// listMembers restricted to active members with a PIN record, in the same order.
std::vector<Member> signInCandidates(const Store& store);

// Throws StoreError("not-found", "Profesional inexistente.") unless
// orgs/local/professionals/{professionalId} exists (an id that is not one path segment never
// does).
void checkProfessionalExists(const Store& store, std::string_view professionalId);

// The professional's own user: of the active "MEDICO" members linked to it, the one with the
// smallest id (the order in which screens list members), or nothing.
std::optional<Member> linkedUser(const Store& store, std::string_view professionalId);

// Whether another active "MEDICO" member than `exceptId` is linked to the professional.
bool professionalHasUser(const Store& store, std::string_view professionalId,
                         std::string_view exceptId = {});

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_MEMBERS_H_
