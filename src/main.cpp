#include "consultation/dialogue.h"

int main() { return zodiac::run_consultation(); }
