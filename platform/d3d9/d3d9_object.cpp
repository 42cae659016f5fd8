// The Direct3D object: the one default adapter, and the devices made on it.
#include "d3d9_device.h"
#include "win32_platform.h"

namespace d3d9 {

namespace {

class Direct3D9 final : public RefCounted<IDirect3D9> {
public:
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                           DWORD BehaviorFlags,
                                           D3DPRESENT_PARAMETERS* pPresentationParameters,
                                           IDirect3DDevice9** ppReturnedDeviceInterface) override {
        win32::forgetFailure();  // a refusal here must not leave an earlier call's reason to be said
        if (!ppReturnedDeviceInterface) return D3DERR_INVALIDCALL;
        *ppReturnedDeviceInterface = nullptr;
        if (Adapter != D3DADAPTER_DEFAULT || !pPresentationParameters) return D3DERR_INVALIDCALL;
        if (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
        // Exactly one kind of vertex processing must be asked for.
        const DWORD processing = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                                  D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                                  D3DCREATE_MIXED_VERTEXPROCESSING);
        if (processing == 0 || (processing & (processing - 1)) != 0) return D3DERR_INVALIDCALL;

        HWND window = pPresentationParameters->hDeviceWindow ? pPresentationParameters->hDeviceWindow
                                                             : hFocusWindow;
        return Device::create(this, window, *pPresentationParameters, ppReturnedDeviceInterface);
    }
};

}  // namespace

}  // namespace d3d9

IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion) {
    if (SDKVersion != D3D_SDK_VERSION) return nullptr;
    return new (std::nothrow) d3d9::Direct3D9();
}
