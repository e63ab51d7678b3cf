#pragma once

#include <QString>

// The style key of the platform's native look. On Linux that is the style
// the application started with, so it is read before any theme is applied:
// the theme manager reads it once, when it is made.
QString EstiloDoSistema();
