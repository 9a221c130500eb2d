// Merging product registration files into the registration document.
//
// Each product file that is new, or whose modification time differs from the
// stamp recorded in "Registration", is merged: what earlier merges of it
// contributed is dropped, its sections and entries are copied in (component
// file names completed, braces dropped from identifiers), every data
// dictionary it brings is marked with "FragmentRegistered" 23, its stamp is
// recorded, with its digest while the file is too recent for the stamp to
// tell its next change apart (registration_stamp.h), and the file is
// written.  A product whose stamp is unchanged but whose digest is recorded
// is merged again only when its digest differs.  A product file that is
// damaged (read in part, in an encoding the reader does not take,
// unreadable, or without a single section) is not merged: what it brought
// before stays, its stamp is not recorded, so a later construction tries it
// again, and one error line names it and the reason.  Finally the
// components of product files that have gone are dropped
// (deleted_components.h).
//
// The steps a registrar may replace are reached through the steps it hands
// in (registration_steps.h).
#ifndef VKSUTILS_REGISTRATION_PRODUCT_MERGE_H
#define VKSUTILS_REGISTRATION_PRODUCT_MERGE_H

#include <stdint.h>

#include "foundation/osdep/timestamp128.h"
#include "foundation/string_base.h"
#include "ini/ini.h"
#include "registration/contents_index.h"
#include "registration/product_component_checks.h"
#include "registration/registration_document.h"
#include "registration/registration_steps.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

// The whole merge over the product files of the document's directory.
// Always S_OK: no failure stops it.
HRESULT updateRegistrationFile(RegistrationDocument& document, RegistrationSteps& steps);

// What the merge did with one product file.
enum class ProductMergeResult {
    // Its stamp (or, for a recent file, its digest) is the one recorded.
    Unchanged,
    // Merged: new, changed, or a recent file rewritten under its stamp.
    Merged,
    // Not merged: the file cannot stand for the product (damage says why).
    Damaged,
};

struct ProductMergeOutcome {
    ProductMergeResult result = ProductMergeResult::Unchanged;
    // Why a damaged file is not merged, in words that complete "not merged: ".
    const char* damage = nullptr;
};

// Why a product file read with result into product cannot stand for the
// product, or null when it can: read in part, in an encoding the reader does
// not take, unreadable, or without a single section.  A copy cut short or a
// file being written says nothing about what the product holds now, so
// merging it would uninstall the product.
const char* productDamage(int32_t readResult, IniHandle* product);

// One product file: steps from the stamp comparison to the write, with the
// index of the contents section that the whole merge keeps.
ProductMergeOutcome mergeProduct(RegistrationDocument& document,
                                 const zq::vyn::WideString& productPath,
                                 const zq::vyn::osdep::Timestamp128& lastWrite,
                                 RegistrationSteps& steps, ContentsIndex& index,
                                 IdentifierOwners* owners = nullptr);

// Removes the sections, "ZULComponents" entries and contents entries that
// earlier merges of the product file at productPath contributed, found by a
// walk of the contents section.
void dropProductContributions(IniHandle* registration, const char* productPath);

// Copies an already read product document into the registration document:
// directory is the system directory with its closing "/", productPath the
// product file's path as recorded in "VKRContentsSection".  The contents
// entries it stores are noted in the index, when one is given.
void mergeProductDocument(IniHandle* registration, const char* directory, const char* productPath,
                          IniHandle* product, RegistrationSteps& steps,
                          ContentsIndex* index = nullptr, IdentifierOwners* owners = nullptr);

// Completes a component's "FileName": a product file may name a component
// file bare ("dict"), with an extension ("expert.vke") or as a path
// ("/opt/x/expert"); the registration file always records a full path with
// an extension.  A name without an extension gets ".out" (dictionary) or
// ".vke", and a bare name is placed in the system directory.  The result is
// cut at size - 1 characters.
void completeFileName(const char* directory, const char* value, bool dictionary, char* out,
                      uint32_t size);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_PRODUCT_MERGE_H
