// The stored-record reader on arbitrary bytes. A text it reads must survive the game's own
// write and read: ToText then FromText gives the same record, and writing that again gives
// the same text (so a record never drifts from one save to the next).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "template/managers/save_manager.h"

using Quorrin::Managers::SaveData;
using Quorrin::Managers::SaveManager;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "fuzz_record: %s\n  stored text: %s\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<SaveData> record = SaveManager::FromText(text);
    if (!record) return 0;

    const std::string stored = SaveManager::ToText(*record);
    const std::optional<SaveData> again = SaveManager::FromText(stored);
    if (!again) Fail("the game cannot read the text it wrote", stored);
    if (again->saves != record->saves) Fail("the record changed on the way through", stored);
    if (SaveManager::ToText(*again) != stored) Fail("writing it again gives another text", stored);
    return 0;
}
