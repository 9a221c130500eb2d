// The codes of the findings of `vkstool check`, `check --product` and
// `merge --dry-run`: stable names that scripts match and the README's
// troubleshooting explains, one each.  A code is never reused for another
// finding.
#ifndef VKSTOOL_FINDING_CODES_H
#define VKSTOOL_FINDING_CODES_H

namespace vkstool {
namespace finding {

// The registration file itself.
constexpr char k_RegistrationMissing[] = "registration-missing";
constexpr char k_RegistrationReadInPart[] = "registration-read-in-part";
constexpr char k_RegistrationUnreadable[] = "registration-unreadable";
constexpr char k_NotARegularFile[] = "not-a-regular-file";
constexpr char k_StoreDictionaryMissing[] = "store-dictionary-missing";
constexpr char k_RpcModuleMissing[] = "rpc-module-missing";

// The components of the registry after the merge.
constexpr char k_ComponentWithoutSection[] = "component-without-section";
constexpr char k_IdentifierMissing[] = "identifier-missing";
constexpr char k_IdentifierNotGuid[] = "identifier-not-guid";
constexpr char k_IdentifierShared[] = "identifier-shared";
constexpr char k_FileNameMissing[] = "file-name-missing";
constexpr char k_ComponentFileMissing[] = "component-file-missing";
constexpr char k_DictionaryNotLoadable[] = "dictionary-not-loadable";
constexpr char k_ComponentNameUnholdable[] = "component-name-unholdable";

// The product files a start merges.
constexpr char k_ProductPending[] = "product-pending";
constexpr char k_ProductGone[] = "product-gone";
constexpr char k_ProductDamaged[] = "product-damaged";
constexpr char k_ProductSkipped[] = "product-skipped";
constexpr char k_ProductUnreadable[] = "product-unreadable";
constexpr char k_MergeWarning[] = "merge-warning";
constexpr char k_StampInFuture[] = "stamp-in-future";
constexpr char k_DigestAwaitsSettledStamp[] = "digest-awaits-settled-stamp";
constexpr char k_AwaitsAcknowledgement[] = "awaits-acknowledgement";

// The settings files, the jar and what stopped writers leave.
constexpr char k_SettingsReadInPart[] = "settings-read-in-part";
constexpr char k_SettingsUnreadable[] = "settings-unreadable";
constexpr char k_EndpointOutOfRange[] = "endpoint-out-of-range";
constexpr char k_EndpointShared[] = "endpoint-shared";
constexpr char k_BadCopy[] = "bad-copy";
constexpr char k_TemporaryFile[] = "temporary-file";

}  // namespace finding
}  // namespace vkstool

#endif  // VKSTOOL_FINDING_CODES_H
