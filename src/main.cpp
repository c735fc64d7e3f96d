#include "main.h"

#include "game/campaign.h"
#include "platform/machine.h"
#include "platform/program_end.h"

void run_program(platform::Machine& m) {
  game::run_campaign(m);
  platform::end_program(m);
}
