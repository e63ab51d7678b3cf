#pragma once

// Handles every pending event of the application once, user input included.
void ProcessarEventosPendentes();
