// STUB: to be written.
#include "game/controls.h"

ControlState controls;
ControlState read_controls() { return {}; }
void sample_controls() {}
void form_input_byte() {}
void record_input_byte() {}
int next_replay_input() { return {}; }
