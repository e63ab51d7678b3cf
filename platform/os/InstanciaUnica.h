#pragma once

// Takes the program's single-instance lock and holds it for the life of the
// process. Returns false when another instance holds it, or when it cannot be
// taken at all.
bool AdquirirInstanciaUnica();
