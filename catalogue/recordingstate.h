#pragma once

// The recording state of the broadcast table, as the main window, the screens and the lists ask
// it. Database errors read as "nothing" (false, -1).
namespace RecordingState
{
// A broadcast has status "recording now" (3).
bool isRecordingRunning();
// A wish list exists, or a broadcast is planned (status 1).
bool hasPlannedRecordings();
// A broadcast records now (3) or has been recorded (2).
bool hasRecordings();
// Seconds from now to the start of the earliest planned broadcast (negative when it lies in the
// past), -1 when none is planned.
int secondsToNextPlannedRecording();
} // namespace RecordingState
