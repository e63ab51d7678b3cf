/*
 * Serves rows as indexes into a borrowed catalogue; Mostrar and Limpar swap both inside one model
 * reset, so the view never pairs old indexes with a new list.
 */
#include "app/ModeloDeResultados.h"

#include "catalogue/Catalogo.h"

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
}

int ModeloDeResultados::rowCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : int(m_indices.size());
}

QVariant ModeloDeResultados::data(const QModelIndex &indice, int papel) const
{
    // A valid row proves that m_indices is not empty, and hence that Mostrar has set m_catalogo,
    // which is null after Limpar.
    if (!checkIndex(indice, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || papel != Qt::DisplayRole)
        return {};
    const quint32 entrada = m_indices[size_t(indice.row())];
    if (entrada >= m_catalogo->size())
        return {};
    return m_catalogo->Chave(entrada);
}
