#pragma once

#include "search/Pesquisa.h"

#include <QAbstractListModel>

// The results list's rows: the keys of the catalogue entries a search found,
// read from the catalogue by index when a row is shown, so that listing a
// million results copies no name.
class ModeloDeResultados final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // The catalogue must outlive the results, or be cleared of them first.
    void Mostrar(const ListaDeArquivos &catalogo, Resultados indices);
    void Limpar();
    // The catalogue index of the entry a row shows.
    qsizetype Entrada(int linha) const { return m_indices[size_t(linha)]; }

    int rowCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;

private:
    const ListaDeArquivos *m_catalogo = nullptr;
    Resultados m_indices;
};
