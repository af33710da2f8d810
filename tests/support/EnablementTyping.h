#pragma once

#include "data/TdtmJX.h"

#include <QString>

namespace jxtest {

// Types an enablement that passes every rule (a CPF holder) into the record sets of one being
// edited; without the bairro its save finds an error.
inline void typeEnablement(jx::TdtmJX& jx, const QString& cpf, bool withBairro = true)
{
    jx::data::RecordSet& e = *jx.cdsSolicitacao_Contab;
    e.setValue("TIPO_IDENTIFICACAO", 4);
    e.setValue("IDENTIFICACAO", cpf);
    e.setValue("UF_CRC", "QZ");
    e.setValue("CRC", "123");
    e.setValue("IDENTIFICADOR_CRC", "O");
    e.setValue("EMAIL_RESPONSAVEL", "c@d.com");
    jx::data::RecordSet& a = *jx.cdsSolicitacao_Contab_End;
    a.setValue("CEP", "70000123");
    a.setValue("LOCALIDADE", "CIDADE");
    if (withBairro)
        a.setValue("BAIRRO", "CENTRO");
    a.setValue("LOGRADOURO", "RUA");
    a.setValue("NUMERO", "1");
    jx.cdsSolicitacao_Contab_Com->setValue("TELEFONE", "6133334444");
    jx.cdsSolicitacao_Contab_Com->setValue("EMAIL", "e@f.com");
}

} // namespace jxtest
