// Fuzz target: display.cfg read, the display choice changed and saved over it, and read again: the
// file must then hold the choice saved and every other line as it was, or, when it was never read
// whole, be left exactly as it was.
#include <string>

#include "harness.h"

#include "shell/display_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reset_between_inputs();
    const std::string original(reinterpret_cast<const char*>(data), size);
    fuzz_write_file(DISPLAY_CONFIG_FILE_NAME, original);
    const DisplayChoice loaded = load_display_config(DISPLAY_CONFIG_FILE_NAME);

    DisplayChoice changed = loaded;
    changed.fullscreen = loaded.fullscreen != 0 ? 0 : 1;
    changed.scale = loaded.scale == 2 ? 3 : 2;
    if (save_display_config(DISPLAY_CONFIG_FILE_NAME, changed) == 1) {
        if (fuzz_read_file(DISPLAY_CONFIG_FILE_NAME) != display_config_text(original, changed))
            fuzz_fail("the file saved is not the file read with the new choice in it");
        if (!(load_display_config(DISPLAY_CONFIG_FILE_NAME) == changed))
            fuzz_fail("the choice saved does not load back");
    } else if (fuzz_read_file(DISPLAY_CONFIG_FILE_NAME) != original) {
        fuzz_fail("a save that did not happen changed the file");
    }
    return 0;
}
