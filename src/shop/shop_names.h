#pragma once

#include <string>

// Names the shop compares: ids and resource names are matched without case, and an object made
// from a template carries the "(Clone)" suffix the catalogue's names do not have.
std::string lowerCase(std::string text);
std::string withoutClone(std::string name);
