#pragma once

// Asks the application to end: its message loop ends when it takes the
// request. Windows are not closed, so no close handling runs.
void SolicitarFimDaAplicacao();
