#include "framerange.h"

const iValueRange iValueRange::EMINMAX = {iValueRange::EMIN, iValueRange::EMAX};
const iValueRange iValueRange::INVALID = {1, 0};
