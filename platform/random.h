// The random numbers of the game: one sequence per thread, 0..32767, with the formula of the
// platform's C runtime, so that a thread seeded with a value always draws the same numbers.
#pragma once

void SeedRandom(unsigned int seed);
int Random();
// True when p is at least a random number from 1 to 100.
bool RollPercent(int p);
