// The device's pixels as a Wayland buffer's format.
#pragma once

#include <wayland-client-protocol.h>

#include <bit>
#include <cstdint>

namespace win32::wayland {

// NOTE: wl_shm's formats are little-endian by definition, so XRGB8888 is the
// device's 0x00RRGGBB words only where `host` stores them least significant
// byte first. A big-endian machine's words are BGRX8888, which, unlike
// XRGB8888, a compositor need not offer.
constexpr std::uint32_t shmFormatFor(std::endian host) {
    return host == std::endian::little ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_BGRX8888;
}

// The one format every compositor offers.
constexpr bool everyCompositorOffers(std::uint32_t format) { return format == WL_SHM_FORMAT_XRGB8888; }

}  // namespace win32::wayland
