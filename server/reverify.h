// cliffhop-server reverify: every verified game played again with this build, and each whose result
// it does not reproduce reported and marked: the check before a new version of the game goes live.
#pragma once
#include <string>

#include "worker.h"

// 0 when every verified game plays as stored, 1 when any does not, 2 when the check could not be made.
int reverify_main(const std::string& database, const std::string& data, int workers, const WorkerLimits& limits);
