#include "SourceCatalogue.h"

#include "database/SharedText.h"

#include <QStringList>

namespace {

using namespace Qt::StringLiterals;

// A table and its key columns, in the order the key texts join them.
struct Registro {
    QString tabela;
    QStringList chave;
};

// The product screen that shows a record's attachments.
struct Tela {
    QString modulo;
    QString nomeForm;
    QString descrForm;
};

// The record whose attachments a source lists: its TABELA_PAI, CHAVE_PAI and
// screen are the same in every part of the source.
struct Pai {
    Registro registro;
    Tela tela;
};

struct Coluna {
    QString expressao;
    QString nome;
};

const QString kNulo = u"NULL"_s;

// One SELECT of a source. The expressions are SQL text: column names, NULL,
// or quoted strings made with LiteralSQL().
struct Parte {
    // The row that holds the attachment. When it is the record's own row,
    // alias stays empty and the part reads the record's table alone.
    Registro filho{};
    QString alias{};
    // IP_ANEXOS reads its record under an alias and joins on qualified names.
    QString aliasPai{};
    QString descricaoImg = kNulo;
    QString tipoDoc = kNulo;
    QString observacao = kNulo;
    QString nomeArq{};
    QString caminhoAnt{};
    QString imgDoc = kNulo;
    // The column that must hold a name or a picture for the row to count.
    QString colunaFiltro{};
    // The word inside the filter test; the parts were written with either.
    QString e = u"and"_s;
    QList<Coluna> aposChavePai{};
    QList<Coluna> aposImgDoc{};
};

// The key text in the query: the key columns joined with '|', the same text
// the archive keeps as the record's key.
QString expressaoChave(const QStringList& colunas) {
    return colunas.join(u"||'|'||"_s);
}

// The column names of a key as the rows carry them, so that the write-back
// can pair the i-th name with the i-th value of the key text.
QString listaChave(const QStringList& colunas) {
    return LiteralSQL(colunas.join(u'|'));
}

// A child joins its record on the leading columns of its key, which repeat
// the record's key in order.
QString ligacao(const Pai& pai, const Parte& parte) {
    const QString prefixoFilho = parte.aliasPai.isEmpty() ? QString() : parte.alias + u'.';
    const QString prefixoPai = parte.aliasPai.isEmpty() ? QString() : parte.aliasPai + u'.';
    QStringList pares;
    for (qsizetype i = 0; i < pai.registro.chave.size(); ++i) {
        pares.append(prefixoFilho + parte.filho.chave.at(i) + u" = "_s + prefixoPai +
                     pai.registro.chave.at(i));
    }
    return pares.join(u" AND "_s);
}

QString select(const Pai& pai, const Parte& parte) {
    QList<Coluna> colunas{
        {expressaoChave(pai.registro.chave), u"REGISTRO_PAI"_s},
        {expressaoChave(parte.filho.chave), u"REGISTRO_FILHO"_s},
        {LiteralSQL(parte.filho.tabela), u"TABELA_FILHO"_s},
        {listaChave(parte.filho.chave), u"CHAVE_FILHO"_s},
        {LiteralSQL(pai.registro.tabela), u"TABELA_PAI"_s},
        {listaChave(pai.registro.chave), u"CHAVE_PAI"_s},
    };
    colunas += parte.aposChavePai;
    colunas += QList<Coluna>{
        {LiteralSQL(pai.tela.modulo), u"MODULO"_s},
        {LiteralSQL(pai.tela.nomeForm), u"NOME_FORM"_s},
        {LiteralSQL(pai.tela.descrForm), u"DESCR_FORM"_s},
        {parte.descricaoImg, u"DESCRICAO_IMG"_s},
        {parte.tipoDoc, u"TIPO_DOC"_s},
        {parte.observacao, u"OBSERVACAO"_s},
        {parte.nomeArq, u"NOME_ARQ"_s},
        {parte.caminhoAnt, u"CAMINHO_ANT"_s},
        {parte.imgDoc, u"IMG_DOC"_s},
    };
    colunas += parte.aposImgDoc;

    QStringList lista;
    for (const Coluna& coluna : colunas) {
        lista.append(coluna.expressao + u" AS "_s + coluna.nome);
    }

    QString from = pai.registro.tabela;
    QString codImp = u"COD_IMP_ARQ IS NULL"_s;
    if (!parte.alias.isEmpty()) {
        if (!parte.aliasPai.isEmpty()) {
            from += u' ' + parte.aliasPai;
        }
        from += u" INNER JOIN "_s + parte.filho.tabela + u' ' + parte.alias + u" ON "_s + ligacao(pai, parte);
        codImp = parte.alias + u'.' + codImp;
    }
    return u"SELECT "_s + lista.join(u", "_s) + u" FROM "_s + from + u" WHERE "_s + codImp + u" AND ("_s +
           parte.colunaFiltro + u" IS NOT NULL "_s + parte.e + u' ' + parte.colunaFiltro + u" <> '') "_s;
}

Fonte fonte(const Pai& pai, const QList<Parte>& partes) {
    QStringList selects;
    for (const Parte& parte : partes) {
        selects.append(select(pai, parte));
    }
    return {pai.registro.tabela, selects.join(u" UNION ALL "_s)};
}

// A file column of the record's own row.
Parte arquivoProprio(const Pai& pai, const QString& coluna, const QString& descricaoImg = kNulo) {
    return {.filho = pai.registro,
            .descricaoImg = descricaoImg,
            .nomeArq = coluna,
            .caminhoAnt = coluna,
            .colunaFiltro = coluna};
}

// A row of an attachment table whose columns end in the table's alias.
Parte tabelaAnexos(const Registro& filho, const QString& alias) {
    return {.filho = filho,
            .alias = alias,
            .tipoDoc = u"COD_TIPO_"_s + alias,
            .observacao = u"OBS_"_s + alias,
            .nomeArq = u"ARQUIVO_"_s + alias,
            .caminhoAnt = u"CAMINHO_"_s + alias,
            .colunaFiltro = u"ARQUIVO_"_s + alias};
}

// A picture held in a column: it has no file name of its own, so it is named
// after its column and said to come from the temporary folder, where the
// import writes it before storing it.
Parte figura(const Registro& filho, const QString& alias, const QString& coluna, const QString& descricaoImg,
             const QString& e, const QString& vDirTemp) {
    const QString nome = coluna + u".jpg"_s;
    return {.filho = filho,
            .alias = alias,
            .descricaoImg = descricaoImg,
            .nomeArq = LiteralSQL(nome),
            .caminhoAnt = LiteralSQL(vDirTemp + nome),
            .imgDoc = coluna,
            .colunaFiltro = coluna,
            .e = e};
}

// A record with the attachments of one attachment table.
Fonte anexos(const Pai& pai, const QString& tabelaFilho, const QString& alias,
             const QStringList& chaveFilho) {
    return fonte(pai, {tabelaAnexos({tabelaFilho, chaveFilho}, alias)});
}

const Pai kCadSS{{u"AG_CADSS"_s, {u"COD_EMP_CSS"_s, u"COD_CSS"_s, u"EXERC_CSS"_s}},
                 {u"IMOBILIARIO"_s, u"FCadSS"_s, u"Solicitações de Serviço"_s}};
const Pai kMobil{{u"LI_MOBIL"_s, {u"COD_EMP_MBL"_s, u"COD_MBL"_s}},
                 {u"MOBILIARIO"_s, u"FCadEmpre"_s, u"Manutenção dos Cadastros"_s}};
const Pai kAgua{{u"AG_AGUA"_s, {u"COD_EMP_CAG"_s, u"INSTALACAO_CAG"_s}},
                {u"AGUA"_s, u"FCadUC"_s, u"Cadastro das Unidades Consumidoras"_s}};
const Pai kObitos{{u"CM_OBITOS"_s, {u"COD_EMP_OBI"_s, u"COD_OBI"_s}},
                  {u"CEMITERIO"_s, u"FCadObitos"_s, u"Cadastro de Óbitos"_s}};
const Pai kAluno{{u"ES_ALUNO"_s, {u"COD_EMP_ALU"_s, u"COD_ALU"_s}},
                 {u"ESCOLA"_s, u"FCadAlunos"_s, u"Cadastro de Alunos"_s}};
const Pai kCertidao{{u"FI_DVAT_CERTIDAO"_s, {u"COD_EMP_FDC"_s, u"COD_FDC"_s, u"ANO_FDC"_s, u"SEQ_FDC"_s}},
                    {u"FINANCEIRO"_s, u"FAJCadCertidoes"_s, u"Cadastro de Certidões da Dívida Ativa"_s}};
const Pai kContribuintes{{u"GR_CONTRIBUINTES"_s, {u"COD_EMP_CNT"_s, u"COD_CNT"_s}},
                         {u"PRINCIPAL"_s, u"FCadContribuintes"_s, u"Cadastro de Contribuintes"_s}};
const Pai kNotPostura{{u"GR_NOTPOSTURA"_s, {u"COD_EMP_GNP"_s, u"COD_GNP"_s, u"EXERCICIO_GNP"_s}},
                      {u"SERVIÇOS"_s, u"FCadNotPostura"_s, u"Cadastro Notificações Postura"_s}};
const Pai kObras{{u"GR_OBRAS"_s, {u"COD_EMP_OBR"_s, u"COD_OBR"_s, u"EXERCICIO_OBR"_s}},
                 {u"SERVIÇOS"_s, u"FCadObra"_s, u"Cadastro de Obras"_s}};
const Pai kProcesso{{u"FI_DVAT_PROCESSO"_s, {u"COD_EMP_FDT"_s, u"COD_PRO_FDT"_s, u"ANO_PRO_FDT"_s}},
                    {u"JURIDICO"_s, u"FCadAJProcessos"_s, u"Controle de Processos"_s}};
const Pai kRural{{u"RR_CAD_RURAL"_s, {u"COD_EMP_RRR"_s, u"COD_RRR"_s}},
                 {u"RURAL"_s, u"FCadRural"_s, u"Cadastro das Propriedades"_s}};
const Pai kDocuProcesso{
    {u"GR_CONTROLEDOCUPROCESSO"_s, {u"COD_EMP_CDP"_s, u"COD_CDP"_s}},
    {u"MOBILIARIO"_s, u"FCadControleDocumentosProcesso"_s, u"Controle de Documentos do Processo"_s}};
const Pai kVeiculos{{u"ES_VEICULOS"_s, {u"COD_EMP_EVC"_s, u"COD_EVC"_s}},
                    {u"ESCOLA"_s, u"FCadVeicEsc"_s, u"Cadastro de Veículos"_s}};
const Pai kCadOSLeituras{
    {u"AG_CADOS_LEITURAS"_s,
     {u"COD_EMP_OSL"_s, u"COD_SS_OSL"_s, u"EXERC_SS_OSL"_s, u"COD_TOS_OSL"_s, u"COD_OS_OSL"_s}},
    {u"AGUA"_s, u"FGOSLeitura"_s, u"Visualizador de Serviços de Leitura"_s}};
const Pai kLeituras{
    {u"AG_LEITURAS"_s,
     {u"COD_EMP_ALT"_s, u"INSTALACAO_ALT"_s, u"EXERCICIO_ALT"_s, u"REFER_ALT"_s, u"DATAREFER_ALT"_s}},
    {u"AGUA"_s, u"FGRetorno"_s, u"Retorno das Leituras"_s}};
const Pai kIptu{{u"IP_CAD_IPTU"_s, {u"COD_EMP_IPT"_s, u"COD_IPT"_s}},
                {u"IMOBILIARIO"_s, u"FCadImoveis"_s, u"Cadastro de Imóveis"_s}};
const Pai kCadOS{
    {u"AG_CADOS"_s, {u"COD_EMP_COS"_s, u"COD_SS_COS"_s, u"EXERC_SS_COS"_s, u"COD_TOS_COS"_s, u"COD_COS"_s}},
    {u"AGUA"_s, u"FGOSLeitura"_s, u"Visualizador de Serviços de Leitura"_s}};
const Pai kInfracao{{u"OU_INFRACAO"_s, {u"COD_EMP_OIF"_s, u"COD_OIF"_s}},
                    {u"DIVERSOS"_s, u"FCadInfracao"_s, u"Cadastro de Auto de Infração"_s}};
const Pai kTerrenos{{u"CM_TERRENOS"_s, {u"COD_EMP_TCM"_s, u"COD_TCM"_s, u"COD_CMI_TCM"_s}},
                    {u"CEMITERIO"_s, u"FCadTerrenoCemi"_s, u"Cadastro de Terrenos"_s}};
const Pai kDiverso{{u"OU_DIVERSO"_s, {u"COD_EMP_ODV"_s, u"COD_SEQ_ODV"_s}},
                   {u"IMOBILIARIO"_s, u"FCadDiversas"_s, u"Cadastro Diversas"_s}};

// The court-submission state of a process attachment, which the archive
// keeps beside the document. Two of the product's columns end in JXN.
const QList<Coluna> kColunasJuridico{
    {u"ENVIA_JNX"_s, u"ENVIA_JUR"_s},
    {u"ENVIADO_JNX"_s, u"ENVIADO_JUR"_s},
    {u"LOGIN_ENVIO_JNX"_s, u"LOGIN_ENVIO_JUR"_s},
    {u"DTA_ENVIO_JNX"_s, u"DTA_ENVIO_JUR"_s},
    {u"SITUACAO_JNX"_s, u"SITUACAO_JUR"_s},
    {u"DETSITUACAO_JNX"_s, u"DETSITUACAO_JUR"_s},
    {u"COD_CNTPET_JXN"_s, u"COD_CNTPET_JUR"_s},
    {u"PROTOCOLO_TJSP_JXN"_s, u"PROTOCOLO_TJSP_JUR"_s},
    {u"COD_TIPO_JNX"_s, u"TIPODOC_JUR"_s},
};

// The vehicle query has always carried the record's key in columns of its
// own; nothing reads them.
const QList<Coluna> kColunasVeiculo{
    {u"COD_EMP_EVC"_s, u"EMPRESA"_s}, {u"COD_EVC"_s, u"REGISTRO1"_s}, {kNulo, u"REGISTRO2"_s},
    {kNulo, u"REGISTRO3"_s},          {kNulo, u"REGISTRO4"_s},        {kNulo, u"REGISTRO5"_s},
};

Fonte processo() {
    Parte parte = tabelaAnexos(
        {u"JU_ANEXOS"_s, {u"COD_EMP_JNX"_s, u"COD_PRO_JNX"_s, u"ANO_PRO_JNX"_s, u"COD_JNX"_s}}, u"JNX"_s);
    parte.aposImgDoc = kColunasJuridico;
    return fonte(kProcesso, {parte});
}

Fonte rural() {
    const Parte fotos{.filho = {u"RR_CAD_FOTOS"_s, {u"COD_EMP_FOT"_s, u"COD_RRR_FOT"_s, u"COD_FOT"_s}},
                      .alias = u"FOT"_s,
                      .descricaoImg = u"DESCRICAO_FOT"_s,
                      .observacao = u"OBS_FOT"_s,
                      .nomeArq = u"ARQUIVO_FOT"_s,
                      .caminhoAnt = u"CAMINHO_FOT"_s,
                      .imgDoc = u"IMAGEM_FOT"_s,
                      .colunaFiltro = u"IMAGEM_FOT"_s,
                      .e = u"AND"_s};
    return fonte(
        kRural, {tabelaAnexos({u"RR_ANEXOS"_s, {u"COD_EMP_ANX"_s, u"COD_RRR_ANX"_s, u"COD_ANX"_s}}, u"ANX"_s),
                 fotos});
}

Fonte veiculos() {
    Parte parte = arquivoProprio(kVeiculos, u"CAMFOTO_EVC"_s);
    parte.aposChavePai = kColunasVeiculo;
    return fonte(kVeiculos, {parte});
}

// The readings keep their pictures in AG_LEITURAS_IMAGENS under the
// reading's key, without a sequence of their own.
Fonte leituras(const QString& vDirTemp) {
    const Registro imagens{u"AG_LEITURAS_IMAGENS"_s,
                           {u"COD_EMP_IMG"_s, u"INSTALACAO_ALT_IMG"_s, u"EXERCICIO_ALT_IMG"_s,
                            u"REFER_ALT_IMG"_s, u"DATAREFER_ALT_IMG"_s}};
    return fonte(kLeituras, {arquivoProprio(kLeituras, u"FOTO_ALT"_s),
                             figura(imagens, u"IMG"_s, u"IMAGEM_IMG"_s, kNulo, u"AND"_s, vDirTemp)});
}

// The plan, the attachments and the four photos of a property. A photo
// counts when its path column is filled: the path gives the name and the old
// folder, and the picture, when there is one, is what gets stored.
Fonte iptu() {
    const Parte planta = arquivoProprio(kIptu, u"PLANTA_IPT"_s, LiteralSQL(u"PLANTAS"_s));
    const Parte anexosImovel{.filho = {u"IP_ANEXOS"_s, {u"COD_EMP_ANI"_s, u"COD_IPT_ANI"_s, u"COD_ANI"_s}},
                             .alias = u"ANI"_s,
                             .aliasPai = u"IPT"_s,
                             .descricaoImg = LiteralSQL(u"ANEXOS"_s),
                             .tipoDoc = u"COD_TIPO_ANI"_s,
                             .observacao = u"OBS_ANI"_s,
                             .nomeArq = u"ARQUIVO_ANI"_s,
                             .caminhoAnt = u"CAMINHO_ANI"_s,
                             .colunaFiltro = u"ANI.ARQUIVO_ANI"_s,
                             .e = u"AND"_s};
    QList<Parte> partes{planta, anexosImovel};

    struct Foto {
        QString figura;
        QString caminho;
        QString descricao;
    };
    // LDIRETIRO is how the product spells its column.
    const Foto fotos[] = {
        {u"FACHADA_IPF"_s, u"CFACHADA_IPF"_s, u"FACHADA"_s},
        {u"FUNDOS_IPF"_s, u"CFUNDOS_IPF"_s, u"FUNDOS"_s},
        {u"LDIRETIRO_IPF"_s, u"CLDIRETIRO_IPF"_s, u"LADO DIREITO"_s},
        {u"LESQUERDO_IPF"_s, u"CLESQUERDO_IPF"_s, u"LADO ESQUERDO"_s},
    };
    const Registro cadFotos{u"IP_CAD_FOTOS"_s, {u"COD_EMP_IPF"_s, u"COD_IPT_IPF"_s}};
    for (const Foto& foto : fotos) {
        partes.append({.filho = cadFotos,
                       .alias = u"IPF"_s,
                       .descricaoImg = LiteralSQL(foto.descricao),
                       .nomeArq = foto.caminho,
                       .caminhoAnt = foto.caminho,
                       .imgDoc = foto.figura,
                       .colunaFiltro = foto.caminho,
                       .e = u"AND"_s});
    }
    return fonte(kIptu, partes);
}

// "FOTO" + n + "_CO5" and the like: n in decimal, without leading zeros.
QString colunaNumerada(const QString& inicio, int n, const QString& fim) {
    return inicio + QString::number(n) + fim;
}

QString descricaoFoto(int n) {
    return LiteralSQL(u"FOTO "_s + QString::number(n));
}

Fonte ordensServico() {
    const Registro fotos{
        u"AG_CADOS_FOTOS"_s,
        {u"COD_EMP_CO5"_s, u"COD_CSS_CO5"_s, u"EXERC_CSS_CO5"_s, u"COD_TOS_CO5"_s, u"COD_COS_CO5"_s}};
    QList<Parte> partes;
    for (int n = 1; n <= 5; ++n) {
        const QString coluna = colunaNumerada(u"FOTO"_s, n, u"_CO5"_s);
        partes.append({.filho = fotos,
                       .alias = u"CO5"_s,
                       .descricaoImg = descricaoFoto(n),
                       .nomeArq = coluna,
                       .caminhoAnt = coluna,
                       .colunaFiltro = coluna});
    }
    return fonte(kCadOS, partes);
}

Fonte infracoes() {
    QList<Parte> partes;
    for (int n = 1; n <= 4; ++n) {
        partes.append(
            arquivoProprio(kInfracao, colunaNumerada(u"CAMFOTO"_s, n, u"_OIF"_s), descricaoFoto(n)));
    }
    return fonte(kInfracao, partes);
}

Fonte terrenos(const QString& vDirTemp) {
    QList<Parte> partes;
    for (int n = 1; n <= 3; ++n) {
        partes.append(figura(kTerrenos.registro, QString(), colunaNumerada(u"FOTO"_s, n, u"_TCM"_s),
                             descricaoFoto(n), u"and"_s, vDirTemp));
    }
    return fonte(kTerrenos, partes);
}

Fonte diversos(const QString& vDirTemp) {
    const Registro guias{u"OU_REL_GUIAS_FOTOS"_s, {u"COD_EMP_OGF"_s, u"COD_SEQ_OGF"_s}};
    QList<Parte> partes;
    for (int n = 1; n <= 4; ++n) {
        partes.append(figura(guias, u"OGF"_s, colunaNumerada(u"FOTO"_s, n, u"_OGF"_s), descricaoFoto(n),
                             u"AND"_s, vDirTemp));
    }
    return fonte(kDiverso, partes);
}

} // namespace

QList<Fonte> fontesFixas(const QString& vDirTemp) {
    return {
        anexos(kCadSS, u"AG_ANEXOS_SS"_s, u"ANS"_s,
               {u"COD_EMP_ANS"_s, u"COD_SS_ANS"_s, u"EXERC_SS_ANS"_s, u"COD_ANS"_s}),
        anexos(kMobil, u"LI_ANEXOS"_s, u"ANM"_s, {u"COD_EMP_ANM"_s, u"COD_MBL_ANM"_s, u"COD_ANM"_s}),
        anexos(kAgua, u"AG_ANEXOS_UC"_s, u"ANX"_s, {u"COD_EMP_ANX"_s, u"INSTALACAO_ANX"_s, u"COD_ANX"_s}),
        anexos(kObitos, u"CM_OBITOS_ANEXOS"_s, u"AOB"_s, {u"COD_EMP_AOB"_s, u"COD_OBI_AOB"_s, u"COD_AOB"_s}),
        anexos(kAluno, u"ES_ALUNO_ANEXOS"_s, u"ENX"_s, {u"COD_EMP_ENX"_s, u"COD_ALU_ENX"_s, u"COD_ENX"_s}),
        anexos(kCertidao, u"FI_DVAT_CERTIDAO_ANEXOS"_s, u"ANC"_s,
               {u"COD_EMP_ANC"_s, u"COD_FDC_ANC"_s, u"ANO_FDC_ANC"_s, u"SEQ_FDC_ANC"_s, u"COD_ANC"_s}),
        anexos(kContribuintes, u"GR_ANEXOS"_s, u"ANG"_s, {u"COD_EMP_ANG"_s, u"COD_CNT_ANG"_s, u"COD_ANG"_s}),
        anexos(kNotPostura, u"GR_NOTPANEXOS"_s, u"GNX"_s,
               {u"COD_EMP_GNX"_s, u"COD_NOT_GNX"_s, u"EXERCICIO_GNX"_s, u"COD_GNX"_s}),
        anexos(kObras, u"GR_OBRAS_ANEXOS"_s, u"OAX"_s,
               {u"COD_EMP_OAX"_s, u"COD_OBR_OAX"_s, u"EXERCICIO_OAX"_s, u"COD_OAX"_s}),
        processo(),
        rural(),
        fonte(kDocuProcesso, {arquivoProprio(kDocuProcesso, u"CAMINHOARQ_CDP"_s)}),
        veiculos(),
        fonte(kCadOSLeituras, {arquivoProprio(kCadOSLeituras, u"FOTO_OSL"_s)}),
        leituras(vDirTemp),
    };
}

QList<Fonte> fontesFotos(const QString& vDirTemp) {
    return {iptu(), ordensServico(), infracoes(), terrenos(vDirTemp), diversos(vDirTemp)};
}
