// winmm's RIFF file reading: open, descend into chunks found by searching forward, ascend, read.
#include <windows.h>

#include <cstdio>

#include "crt/paths.h"

namespace {

// An HMMIO is a pointer to this heap record: mmioOpenA allocates it and mmioClose frees it, so a
// handle must not be used after closing.
struct MmioFile {
  std::FILE* file;
};

std::FILE* file_of(HMMIO h) { return h ? reinterpret_cast<MmioFile*>(h)->file : nullptr; }

// Builds the value from little-endian bytes, whatever the host's byte order: 24 00 00 00 (hex)
// gives 36. A short read leaves value untouched.
bool read_dword(std::FILE* f, DWORD& value) {
  BYTE b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  value = b[0] | b[1] << 8 | b[2] << 16 | static_cast<DWORD>(b[3]) << 24;
  return true;
}

}  // namespace

HMMIO WINAPI mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD flags) {
  if (!name || info || (flags & 0xFFFF) != MMIO_READ) {
    std::fprintf(stderr, "winmm: mmioOpenA: only reading, without an info record, is offered\n");
    return nullptr;
  }
  std::FILE* f = std::fopen(wincore::resolve_path(name).c_str(), "rb");
  if (!f) return nullptr;
  return reinterpret_cast<HMMIO>(new MmioFile{f});
}

MMRESULT WINAPI mmioClose(HMMIO h, UINT) {
  std::FILE* f = file_of(h);
  if (!f) return MMSYSERR_INVALHANDLE;
  std::fclose(f);
  delete reinterpret_cast<MmioFile*>(h);
  return MMSYSERR_NOERROR;
}

LONG WINAPI mmioRead(HMMIO h, HPSTR buffer, LONG bytes) {
  std::FILE* f = file_of(h);
  if (!f || !buffer || bytes < 0) return -1;
  size_t got = std::fread(buffer, 1, static_cast<size_t>(bytes), f);
  // Reaching the end of the file is not an error: the caller gets the shorter count, or 0.
  return std::ferror(f) ? -1 : static_cast<LONG>(got);
}

LONG WINAPI mmioSeek(HMMIO h, LONG offset, int origin) {
  std::FILE* f = file_of(h);
  if (!f || (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)) return -1;
  if (std::fseek(f, offset, origin) != 0) return -1;
  long at = std::ftell(f);
  return at < 0 || at > 0x7FFFFFFF ? -1 : static_cast<LONG>(at);
}

// Searches forward from the current position, which must be at a chunk header. On failure ck keeps
// its contents, but the file position is not restored.
MMRESULT WINAPI mmioDescend(HMMIO h, LPMMCKINFO ck, LPCMMCKINFO parent, UINT flags) {
  std::FILE* f = file_of(h);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!ck) return MMSYSERR_INVALPARAM;
  FOURCC want_id = flags & MMIO_FINDRIFF ? FOURCC_RIFF : flags & MMIO_FINDLIST ? FOURCC_LIST : ck->ckid;
  FOURCC want_type = ck->fccType;
  bool find = flags & (MMIO_FINDRIFF | MMIO_FINDLIST | MMIO_FINDCHUNK);
  // The parent's size counts from dwDataOffset, so a RIFF at 0 with size 36 ends at 8 + 36 = 44.
  long end = parent ? static_cast<long>(parent->dwDataOffset + parent->cksize) : -1;
  for (;;) {
    long start = std::ftell(f);
    if (end >= 0 && start + 8 > end) return MMIOERR_CHUNKNOTFOUND;
    MMCKINFO found{};
    if (!read_dword(f, found.ckid) || !read_dword(f, found.cksize)) return MMIOERR_CHUNKNOTFOUND;
    found.dwDataOffset = static_cast<DWORD>(start + 8);
    bool has_type = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
    if (has_type && !read_dword(f, found.fccType)) return MMIOERR_CHUNKNOTFOUND;
    // With no find flag the first chunk is accepted. The form type is compared only for RIFF and
    // LIST searches.
    bool match = !find || (found.ckid == want_id && (!(flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) || found.fccType == want_type));
    if (match) {
      *ck = found;
      return MMSYSERR_NOERROR;
    }
    // Chunks are padded to an even length.
    long next = start + 8 + static_cast<long>(found.cksize) + (found.cksize & 1);
    // The seek is absolute, so a type already read doesn't matter: start 12 and size 5 give 26.
    // Requiring progress keeps the loop from running forever.
    if (next <= start || std::fseek(f, next, SEEK_SET) != 0) return MMIOERR_CHUNKNOTFOUND;
  }
}

MMRESULT WINAPI mmioAscend(HMMIO h, LPMMCKINFO ck, UINT) {
  std::FILE* f = file_of(h);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!ck) return MMSYSERR_INVALPARAM;
  // Computed from ck alone, so it works however much of the chunk was read.
  long next = static_cast<long>(ck->dwDataOffset) + static_cast<long>(ck->cksize) + (ck->cksize & 1);
  return std::fseek(f, next, SEEK_SET) == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}
