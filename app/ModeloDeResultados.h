#pragma once

#include "Pesquisa.h"

#include <QStringListModel>

// The results list's rows: the keys of the catalogue entries a search found,
// read from the catalogue by index when a row is shown, so that listing a
// million results copies no name. It stays a QStringListModel, so that texts
// set on it directly show too, before the results.
class ModeloDeResultados final : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;

    // The catalogue must outlive the results, or be cleared of them first.
    void Mostrar(const ListaDeArquivos &catalogo, Resultados indices);
    void Limpar();

    int rowCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex &indice) const override;
    QModelIndex sibling(int linha, int coluna, const QModelIndex &indice) const override;

private:
    const ListaDeArquivos *m_catalogo = nullptr;
    Resultados m_indices;
};
