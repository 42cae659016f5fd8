// Reference counting shared by every Direct3D 9 object of the stand-in.
#pragma once

#include <d3d9.h>

#include <cassert>

namespace d3d9 {

// The count starts at one, the creator's own reference, and the Release that brings it to zero
// deletes the object, so it must come from new.
template <class Interface>
class RefCounted : public Interface {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }

    ULONG STDMETHODCALLTYPE Release() override {
        assert(m_references > 0);
        // Kept in a local, since m_references is gone after the delete.
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~RefCounted() = default;

private:
    ULONG m_references = 1;
};

}  // namespace d3d9
