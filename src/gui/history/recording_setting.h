// Whether the window records its inspections in the history, kept between
// runs with the window's other settings (~/.config/tarnwick/tarnwick.conf).
// On until the user turns it off. Needs the program identity set
// (SetProgramIdentity).
#pragma once

namespace gui {

bool SavedRecording();

void SaveRecording(bool on);

}  // namespace gui
