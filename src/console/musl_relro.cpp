// The static program's read-only relocations. A dynamic loader, once it has
// relocated a program, makes its PT_GNU_RELRO range (the constructor and
// destructor tables, the GOT, the pointers of constant data) read-only, so that a
// stray write cannot redirect a call through them. musl's start file for a
// static-pie (rcrt1.o) relocates the program but leaves that range writable; this
// does what a loader would, before main, for the program linked with musl alone.
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>

#include <cstdint>

// The linker's name for the program's own ELF header, where it is loaded. Hidden,
// so that reaching it takes no relocation of its own.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the linker's name, not ours.
extern "C" [[gnu::visibility("hidden")]] const ElfW(Ehdr) __ehdr_start;

namespace zodiac {
namespace {

// A constructor rather than a call from console_start: it protects the range
// before main, as a loader would, and nothing else of the program needs to know of
// it. It costs an entry in the constructor table and that entry's relocation.
// Nothing writes to the range after it: musl's start runs the constructors last,
// just before main.
[[gnu::constructor]] void protect_relocated_data() {
  const std::uintptr_t header = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
  const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(header + __ehdr_start.e_phoff);
  // The load bias: where the segment that holds the header was put, less its address.
  std::uintptr_t bias = 0;
  const ElfW(Phdr)* relro = nullptr;
  for (unsigned at = 0; at < __ehdr_start.e_phnum; ++at) {
    const ElfW(Phdr)& segment = segments[at];
    if (segment.p_type == PT_LOAD && segment.p_offset == 0) bias = header - segment.p_vaddr;
    if (segment.p_type == PT_GNU_RELRO) relro = &segment;
  }
  if (relro == nullptr) return;
  // As loaders round it: a page that the range shares with writable data past its
  // end stays writable; the linker ends the range on a page boundary to avoid that.
  const std::uintptr_t page_mask = ~(static_cast<std::uintptr_t>(::getauxval(AT_PAGESZ)) - 1);
  const std::uintptr_t start = (bias + relro->p_vaddr) & page_mask;
  const std::uintptr_t end = (bias + relro->p_vaddr + relro->p_memsz) & page_mask;
  // It cannot fail on pages that the kernel mapped from this file with their
  // bounds page-aligned; were it to, the run would go on as it did without this.
  if (start < end) ::mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ);
}

}  // namespace
}  // namespace zodiac
