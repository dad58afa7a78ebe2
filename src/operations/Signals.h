#pragma once

#include "core/Game.h"

namespace vk {

// How a newly drawn restrictive aspect is adjusted for a signal's head.
enum class AspectRule : Code8 {
    Unchanged,      // any aspect the draw gives
    NeverRed,       // danger becomes single yellow
    NoDoubleYellow, // double yellow becomes single yellow
    AlwaysCaution,  // always single yellow
};

struct SignalTypeProperties {
    bool awsMagnet;      // an AWS magnet stands before the signal
    AspectRule rule;     // adjustment of a restrictive aspect
    bool stepsToCaution; // a held or approach-released signal clears to caution
};

inline constexpr int signalTypeCount = 29; // types 0..28

// Properties of a signal type. A type outside 0..28 (only a damaged saved
// game can hold one) behaves as a plain four-aspect signal with a magnet.
SignalTypeProperties signalTypeProperties(int signalType);

void awsWarning(Game& game, Real magnetPos);
void awsClear(Game& game, Real magnetPos);
// Warns or clears at the magnet 0.12 miles before the next signal, once.
void signalMagnetCheck(Game& game);

void signalSteps(Game& game); // part of the line-operations pass

// The signal steps one by one, in the order signalSteps runs them.
void stoppedAtRedSignal(Game& game);      // 1
void heldAtRedSignal(Game& game);         // 2
void approachingRedSignal(Game& game);    // 3
void passingSignal(Game& game);           // 4
void nextSignalMagnet(Game& game);        // 5
void junctionApproachRelease(Game& game); // 6

} // namespace vk
