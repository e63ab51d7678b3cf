#pragma once

#include <QString>

// The program's own file, taken apart once.
struct Executavel
{
    Executavel() = default;
    explicit Executavel(const QString &caminho);

    QString caminho;
    QString pasta; // ending in "/": it receives the downloads, the settings file and the update
    QString nome;  // the file name, extension included

    bool operator==(const Executavel &) const = default;
};

// Built-in addresses of the program. The environment can point a test or a
// demo elsewhere, but nothing here can switch certificate checks off.
struct Configuracao
{
    // The file host's download address; a document identifier is appended to it.
    QString prefixoDownload;
    // Base HTTPS address of the maker's server, ending in "/".
    QString servidor;
    // Extra trusted CA certificates (PEM), added to the system's; empty for none.
    QString arquivoCa;
    // Time-out for connecting, sending and waiting for data.
    int tempoLimiteMs = 60000;
    Executavel executavel;
    // Ed25519 public key (64 hex digits) that published executables must be signed with.
    QString chavePublicaAtualizacao;

    bool operator==(const Configuracao &) const = default;
};

inline constexpr auto PrefixoDownloadPadrao = "https://drive.google.com/uc?export=download&id=";

// The built-in values, overridden by TAVOLUNE_DOWNLOAD_PREFIX, TAVOLUNE_SERVER,
// TAVOLUNE_CA_FILE and TAVOLUNE_UPDATE_PUBLIC_KEY when they are set.
Configuracao CarregarConfiguracao();
