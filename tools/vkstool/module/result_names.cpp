/*
 * Puts result codes into words and turns failing ones into exceptions. resultName searches
 * k_ResultNames and falls back to hexadecimal, describeResult adds the code to the name, and
 * ModuleFailure builds its message from that. check and checkGuidSource wrap a module call,
 * throwing on failure and handing a success code back.
 */
#include "result_names.h"

#include <fmt/format.h>

#include "system_paths/system_paths.h"
#include "vkstool/failure.h"

namespace vkstool {

namespace {

struct NamedResult {
    HRESULT code;
    const char* name;
};

const NamedResult k_ResultNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_FAIL, "E_FAIL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS, "VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS"},
    {VKS_E_UNSUPPORTED_COMPONENT_TYPE, "VKS_E_UNSUPPORTED_COMPONENT_TYPE"},
    {VKS_E_INI_LOAD_FAILED, "VKS_E_INI_LOAD_FAILED"},
    {VKS_E_RPC_MODULE_NOT_LOADED, "VKS_E_RPC_MODULE_NOT_LOADED"},
    {VKS_E_UUID_CREATE_NOT_FOUND, "VKS_E_UUID_CREATE_NOT_FOUND"},
};

std::string hexCode(HRESULT result) {
    // The cast to unsigned makes a negative HRESULT print as its bits, so E_FAIL gives 0x80004005
    // and no minus sign.
    return fmt::format("0x{:08X}", static_cast<uint32_t>(result));
}

}  // namespace

std::string resultName(HRESULT result) {
    for (const NamedResult& named : k_ResultNames) {
        if (named.code == result) return named.name;
    }
    return hexCode(result);
}

std::string describeResult(HRESULT result) {
    const std::string name = resultName(result);
    const std::string code = hexCode(result);
    // For a code outside the table both texts are equal, so it is printed once: "0x80070005"
    // rather than "0x80070005 (0x80070005)".
    return name == code ? code : name + " (" + code + ")";
}

ModuleFailure::ModuleFailure(const std::string& call, HRESULT result)
    : std::runtime_error(call + " answered " + describeResult(result)),
      m_call(call),
      m_result(result) {}

HRESULT check(HRESULT result, const char* call) {
    // S_FALSE is not a failure and is returned, which Registrar::components relies on to see the
    // end of an enumeration.
    if (FAILED(result)) throw ModuleFailure(call, result);
    return result;
}

HRESULT checkGuidSource(HRESULT result, const char* call) {
    // Both special codes are tested before check, which would otherwise raise a ModuleFailure
    // without the hint.
    if (result == VKS_E_RPC_MODULE_NOT_LOADED) {
        throw ToolFailure(
            fmt::format("{}: the RPC module {} could not be loaded (put the "
                        "platform's zqrpcs.out in the system directory)",
                        call, k_RpcModulePath));
    }
    if (result == VKS_E_UUID_CREATE_NOT_FOUND) {
        throw ToolFailure(
            fmt::format("{}: the RPC module {} has no function UuidCreate", call, k_RpcModulePath));
    }
    return check(result, call);
}

}  // namespace vkstool
