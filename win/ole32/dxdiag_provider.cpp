/*
 * Serves a small tree of named text properties through the DxDiag COM interfaces.
 * Provider::Initialize builds the tree and must succeed before GetRootContainer, which wraps the
 * root in a Container; GetChildContainer then wraps one node further down. Containers share
 * ownership of their nodes, so one stays usable after the provider is gone or initialised again.
 * Nothing changes a node once BuildTree has returned.
 */
#include "ole32/dxdiag_provider.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control.h"
#include "d3d9/unknown.h"

namespace wincom {
namespace {

// Counts creations only and never goes down when a provider is released.
std::atomic<int> providersCreated{0};

struct Node {
  // The map sorts by name, so EnumPropNames goes by sorted order, not by the order of insertion:
  // index 0 of the system node is szDirectXVersionEnglish, though the Long name is added first.
  std::map<std::wstring, std::wstring> props;
  // A vector keeps the order of insertion, so child index 0 of the root is DxDiag_SystemInfo and
  // index 1 is DxDiag_DisplayDevices.
  std::vector<std::pair<std::wstring, std::shared_ptr<Node>>> children;
};

// Each byte becomes one wide character, which is right only for ASCII text.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::shared_ptr<Node> BuildTree() {
  auto system = std::make_shared<Node>();
  system->props[L"szDirectXVersionLongEnglish"] = L"DirectX 9.0c";
  system->props[L"szDirectXVersionEnglish"] = L"4.09.0000.0904";
  auto device = std::make_shared<Node>();
  device->props[L"szDescription"] = L"Software pixel engine";
  // Read while the tree is built, so a version text changed later shows only after another
  // Initialize.
  device->props[L"szDDIVersionEnglish"] = Widen(wincontrol::display_ddi_version_text());
  auto devices = std::make_shared<Node>();
  devices->children.push_back({L"0", device});
  auto root = std::make_shared<Node>();
  root->children.push_back({L"DxDiag_SystemInfo", system});
  root->children.push_back({L"DxDiag_DisplayDevices", devices});
  return root;
}

HRESULT CopyName(const std::wstring& name, WCHAR* out, DWORD capacity) {
  if (!out || capacity == 0) return E_INVALIDARG;
  // The capacity is in characters and must have room for the terminator: the 17 characters of
  // DxDiag_SystemInfo need 18. A name that does not fit is refused whole, with nothing written.
  if (name.size() + 1 > capacity) return E_INVALIDARG;
  name.copy(out, name.size());
  // wstring::copy writes no terminator, so it is added here.
  out[name.size()] = L'\0';
  return S_OK;
}

class Container : public Unknown<IDxDiagContainer> {
 public:
  explicit Container(std::shared_ptr<Node> node) : node_(std::move(node)) {}

  HRESULT WINAPI GetNumberOfChildContainers(DWORD* count) override {
    if (!count) return E_INVALIDARG;
    *count = static_cast<DWORD>(node_->children.size());
    return S_OK;
  }
  HRESULT WINAPI EnumChildContainerNames(DWORD index, LPWSTR name, DWORD capacity) override {
    if (index >= node_->children.size()) return E_INVALIDARG;
    return CopyName(node_->children[index].first, name, capacity);
  }
  HRESULT WINAPI GetChildContainer(LPCWSTR name, IDxDiagContainer** child) override {
    if (!name || !child) return E_INVALIDARG;
    *child = nullptr;
    // Names are compared exactly, case included, and only among direct children; a deeper node is
    // reached one container at a time.
    for (auto& [childName, node] : node_->children) {
      if (childName == name) {
        *child = new Container(node);
        return S_OK;
      }
    }
    return E_INVALIDARG;
  }
  HRESULT WINAPI GetNumberOfProps(DWORD* count) override {
    if (!count) return E_INVALIDARG;
    *count = static_cast<DWORD>(node_->props.size());
    return S_OK;
  }
  HRESULT WINAPI EnumPropNames(DWORD index, WCHAR* name, DWORD capacity) override {
    if (index >= node_->props.size()) return E_INVALIDARG;
    auto it = node_->props.begin();
    // Map iterators can only step one by one; the range check above keeps this from running past
    // the end.
    std::advance(it, index);
    return CopyName(it->first, name, capacity);
  }
  HRESULT WINAPI GetProp(LPCWSTR name, VARIANT* value) override {
    if (!name || !value) return E_INVALIDARG;
    auto it = node_->props.find(name);
    if (it == node_->props.end()) return E_INVALIDARG;
    value->vt = VT_BSTR;
    // The caller gets its own copy of the text and has to free it, for which VariantClear will do,
    // since the type is already VT_BSTR.
    value->bstrVal = SysAllocString(it->second.c_str());
    return value->bstrVal ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::shared_ptr<Node> node_;
};

class Provider : public Unknown<IDxDiagProvider> {
 public:
  HRESULT WINAPI Initialize(DXDIAG_INIT_PARAMS* params) override {
    if (!params || params->dwSize != sizeof(DXDIAG_INIT_PARAMS)) return E_INVALIDARG;
    if (params->dwDxDiagHeaderVersion != DXDIAG_DX9_SDK_VERSION) return E_INVALIDARG;
    // A repeated Initialize puts a new tree in place; containers handed out earlier keep the old
    // one alive.
    root_ = BuildTree();
    return S_OK;
  }
  HRESULT WINAPI GetRootContainer(IDxDiagContainer** root) override {
    if (!root) return E_INVALIDARG;
    *root = nullptr;
    if (!root_) return E_FAIL;  // not initialised
    *root = new Container(root_);
    return S_OK;
  }

 private:
  std::shared_ptr<Node> root_;
};

}  // namespace

IDxDiagProvider* create_dxdiag_provider() {
  ++providersCreated;
  return new Provider;
}

int dxdiag_providers_created() { return providersCreated; }

}  // namespace wincom
