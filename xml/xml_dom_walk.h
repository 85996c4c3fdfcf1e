// Small helpers over the DOM's COM interfaces: an owning interface pointer, the depth-first
// walk in document order, and the node tests the XML mode uses.
#pragma once

#include <string>
#include <utility>

#include "core/errors.h"
#include "qdwin/msxml.h"

namespace qd {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* p) : p_(p) {}
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ~ComPtr() { reset(); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** out() {
    reset();
    return &p_;
  }
  void reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }
  T* release() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

// An owned BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const WCHAR* text) : b_(SysAllocString(text)) {}
  Bstr(const WCHAR* text, UINT length) : b_(SysAllocStringLen(text, length)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(b_); }
  BSTR get() const { return b_; }
  BSTR* out() {
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }
  BSTR release() { return std::exchange(b_, nullptr); }
  UINT length() const { return SysStringLen(b_); }

 private:
  BSTR b_ = nullptr;
};

DOMNodeType NodeTypeOf(IXMLDOMNode* node);
// The node's name equals the text exactly.
bool NodeNameIs(IXMLDOMNode* node, const WCHAR* name);
bool IsElementNamed(IXMLDOMNode* node, const WCHAR* name);
// A text node whose parent is an element.
bool IsElementText(IXMLDOMNode* node);
// The document as a node.
ComPtr<IXMLDOMNode> DocumentNode(IXMLDOMDocument* document);

// Visits node and then its subtree in document order; the first non-zero answer of visit
// ends the walk and is the result.
template <typename Visit>
int WalkDom(IXMLDOMNode* node, Visit&& visit) {
  int rc = visit(node);
  if (rc != 0) return rc;
  ComPtr<IXMLDOMNode> child;
  node->get_firstChild(child.out());
  while (child) {
    rc = WalkDom(child.get(), visit);
    if (rc != 0) return rc;
    ComPtr<IXMLDOMNode> next;
    child->get_nextSibling(next.out());
    child = std::move(next);
  }
  return 0;
}

}  // namespace qd
