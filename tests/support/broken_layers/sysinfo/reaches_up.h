// The lowest layer reaching up into the installer's texts.
#pragma once
#include "installer/texts/texts.h"
