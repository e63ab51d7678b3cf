#include "ModeloDeResultados.h"

#include "Catalogo.h"

void ModeloDeResultados::Mostrar(const ListaDeArquivos &catalogo, Resultados indices)
{
    beginResetModel();
    m_catalogo = &catalogo;
    m_indices = std::move(indices);
    endResetModel();
}

void ModeloDeResultados::Limpar()
{
    beginResetModel();
    m_catalogo = nullptr;
    m_indices.clear();
    endResetModel();
    setStringList({});
}

int ModeloDeResultados::rowCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : QStringListModel::rowCount() + int(m_indices.size());
}

QVariant ModeloDeResultados::data(const QModelIndex &indice, int papel) const
{
    const int textos = QStringListModel::rowCount();
    if (!indice.isValid() || indice.row() < textos)
        return QStringListModel::data(indice, papel);
    if (papel != Qt::DisplayRole && papel != Qt::EditRole)
        return {};
    const size_t linha = size_t(indice.row() - textos);
    if (linha >= m_indices.size() || m_indices[linha] >= m_catalogo->size())
        return {};
    return m_catalogo->Chave(m_indices[linha]);
}

QMap<int, QVariant> ModeloDeResultados::itemData(const QModelIndex &indice) const
{
    return QAbstractItemModel::itemData(indice);
}

QModelIndex ModeloDeResultados::sibling(int linha, int coluna, const QModelIndex &indice) const
{
    return QAbstractItemModel::sibling(linha, coluna, indice);
}
