// The reference count shared by the stand-in's COM objects: an object deletes itself when its
// last reference is released, and Release answers the references that remain.
#pragma once
#include <unknwn.h>

#include <atomic>

namespace wincom {

template <class Interface>
class Unknown : public Interface {
 public:
  Unknown() = default;
  Unknown(const Unknown&) = delete;
  Unknown& operator=(const Unknown&) = delete;
  virtual ~Unknown() = default;

  HRESULT WINAPI QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG WINAPI AddRef() override { return ++references_; }
  ULONG WINAPI Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  ULONG references() const { return references_; }

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace wincom
