#pragma once
// A libjpeg source manager over bytes in memory that can leave out the scans
// a reduced-scale decode of a progressive JPEG never uses.
//
// At scale 1/8 libjpeg turns each 8 x 8 block of a component into a single
// pixel from the block's DC coefficient alone (the 1 x 1 inverse DCT). A
// progressive file sends the DC coefficients in scans of their own
// (Ss = 0, ITU-T T.81, G.1.1) and the AC coefficients of one component per
// scan (Ss > 0); the AC scans of such a component cannot change a decoded
// pixel, so they need not be read at all. libjpeg-turbo may decode a
// subsampled component at twice that size instead (a 2 x 2 inverse DCT, which
// spares it upsampling); such a component keeps its AC scans.
//
//   SOI ... SOF2 ... SOS(DC, all) data  SOS(AC, Y) data  SOS(AC, Cb) data ...
//   \___________ passed on ___________/ \___ left out ___/ \_ passed on*_/
//                                        * when Cb is decoded larger than 1 x 1
//
// Block smoothing must be off on this path: it makes up AC coefficients that
// were never received and would change the pixels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <span>

#include <jpeglib.h>

namespace pf::imaging::detail {

struct JpegScanSource {
    jpeg_source_mgr manager{}; // first member: libjpeg sees only this part
    std::span<const std::uint8_t> bytes;
    std::size_t next = 0;               // first byte not yet handed to libjpeg
    std::array<bool, 256> leaveOutAc{}; // by component id: drop its AC scans
    bool leavingOut = false;            // any entry of leaveOutAc is set
};

// Installs the source on the decompressor instead of jpeg_mem_src. Until
// leaveOutUnusedScans is called it hands libjpeg every byte, as jpeg_mem_src
// does, and like it ends data that stops early with an end-of-image marker.
// The bytes and the source must outlive the decompressor's use of them.
void useScanSource(j_decompress_ptr info, JpegScanSource& source,
                   std::span<const std::uint8_t> bytes);

// Call after jpeg_read_header, once the scale and colour options are set:
// for a progressive file, every component that is decoded with the 1 x 1
// inverse DCT has its AC scans left out from here on, and block smoothing is
// turned off. Returns true when any scan will be left out; the decoded pixels
// are the same as with every scan read. May raise a libjpeg error (it
// computes the output size); call it under the error guard.
bool leaveOutUnusedScans(j_decompress_ptr info, JpegScanSource& source);

} // namespace pf::imaging::detail
