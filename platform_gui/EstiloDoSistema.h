#pragma once

#include <QString>

// The style key of the platform's native look.
QString EstiloDoSistema();
