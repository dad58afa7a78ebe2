#pragma once

#include "core/Types.h"

namespace vk {

// Codes of the driver message (`displayMode`, `nextDisplayMode`): which two
// lines the status panel's message shows. The fields stay bytes, so a saved
// game holds the numbers and a code outside these (a damaged file) still
// loads and shows nothing.
namespace message {
enum Code : Code8 {
    Running = 0,           // the service's header and the running line
    Paused = 1,            // "Simulation paused"
    TimingPoint = 2,       // as Running, just after a timing point
    AdvanceWarning = 3,    // "Advance warning: reduction" of line speed
    ClearSlack = 4,        // "Let train clear slack"
    AwaitingGuard = 5,     // "Awaiting guard's clearance"
    WaitingForSignal = 6,  // "Waiting for signal to clear"
    LineClearGreen = 7,    // "Line clear ahead" in green
    LineClearYellow = 8,   // "Line clear ahead" in yellow
    SpeedReprimand = 9,    // "OFFICIAL REPRIMAND: You have" exceeded the line speed
    HeldAtRed = 10,        // "Held at red signal"
    RightAway = 11,        // "\"Right away\" from guard"
    ShortOfSignal = 12,    // "Stopped too far from signal"
    ShortOfPlatform = 13,  // "Not far enough along platform"
    NeutralReprimand = 14, // "OFFICIAL REPRIMAND: You kept" power on through a neutral section
    Lateness = 15,         // the delay text
    Last = 15,
};
} // namespace message

// States of the AWS (`awsState`) and of its dial (`lastAwsStateShown`).
namespace aws {
enum State : Code8 {
    Normal = 0,       // no warning: the dial is a plain black disc
    Warning = 1,      // the horn sounds until acknowledged or the brakes apply
    Acknowledged = 2, // the dial shows the sunflower
    Isolated = 3,     // switched out: no warnings
};
} // namespace aws

// Aspects of the next signal (`signalAspect`, `lastAspectShown`), from the
// least restrictive; each step up is one more restrictive.
namespace aspect {
enum Aspect : Code8 {
    Clear = 0,        // green
    DoubleYellow = 1, // preliminary caution
    SingleYellow = 2, // caution
    Danger = 3,       // red
};
} // namespace aspect

// What the train is being brought down for next (`stopKind`,
// `lastStopKindShown`): the route strip and the panel show its approach.
namespace stop {
enum Kind : Code8 {
    None = 0,
    Slack = 1,          // a permanent way slack
    SpeedReduction = 2, // a reduction of the line speed
    Station = 3,        // the station stop
};
} // namespace stop

// The coaching stock the train is formed of (`stockType`).
namespace stock {
enum Type : Code8 {
    Mk1 = 0,
    Mk2 = 1,
    Mk3a = 2, // the HST's own
    Mk4 = 3,
};
} // namespace stock

} // namespace vk
