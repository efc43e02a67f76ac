// "Informes": the report "Prestaciones por obra social" — what to bill each insurer for a month.
// The person picks the month (the previous one first), a professional or "Todos", and whether
// absences count; the core answers the blocks. "Exportar…" saves them as a spreadsheet file where
// the system's save dialog says; "🖨 Imprimir" prints a page per insurer through the same print
// style sheet as the day's sheet.

import './insurerReport.css';

import { useEffect, useMemo, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { MonthField } from '../ui/MonthField';
import type { Session } from '../ui/session';
import { showToast } from '../ui/toast';
import { hostCall, liveCollection, liveDocument, type InsurerReportBlock, type InsurerReportData } from '../store';
import { sortProfessionals } from './agendaDay';
import {
  REPORT_COLUMNS,
  REPORT_FILTER,
  blockFoot,
  money,
  monthHeading,
  previousMonth,
  suggestedReportName,
  totalLine,
} from './insurerReport';
import { ReportSheet } from './ReportSheet';
import { PRACTICE_PATH, PROFESSIONALS, type Professional } from './records';

interface ReportChoice {
  month: string;
  professionalId: string;
  includeAbsent: boolean;
}

function reportArgs(choice: ReportChoice) {
  return {
    month: choice.month,
    ...(choice.professionalId ? { professionalId: choice.professionalId } : {}),
    includeAbsent: choice.includeAbsent,
  };
}

export function InsurerReportScreen({ session }: { session: Session }) {
  const [choice, setChoice] = useState<ReportChoice>(() => ({
    month: previousMonth(),
    professionalId: '',
    includeAbsent: false,
  }));
  const [report, setReport] = useState<InsurerReportData | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [exporting, setExporting] = useState(false);
  const professionals = liveCollection<Professional>(PROFESSIONALS);
  const sorted = useMemo(() => sortProfessionals(professionals.data), [professionals.data]);
  const practice = liveDocument<{ name?: unknown }>(PRACTICE_PATH);
  const practiceName = typeof practice?.name === 'string' ? practice.name : '';
  const ownOnly = report?.ownOnly ?? session.role === 'MEDICO';

  useEffect(() => {
    let shown = true;
    setFailure(null);
    hostCall('insurerReport', reportArgs(choice))
      .then((answer) => shown && setReport(answer))
      .catch((error: unknown) => {
        if (!shown) return;
        setReport(null);
        setFailure(errorText(error));
      });
    return () => {
      shown = false;
    };
  }, [choice]);

  const exportFile = async () => {
    const dest = await hostCall('dialog_save', {
      suggestedName: suggestedReportName(choice.month),
      filter: REPORT_FILTER,
    }).catch((error: unknown) => {
      showToast(errorText(error));
      return null;
    });
    if (!dest) return;
    setExporting(true);
    try {
      const saved = await hostCall('exportInsurerReport', { ...reportArgs(choice), dest });
      showToast(`Informe guardado en ${saved.path}`);
    } catch (error) {
      showToast(errorText(error));
    } finally {
      setExporting(false);
    }
  };

  const ready = report !== null && report.month === choice.month;
  return (
    <div class="stack report-screen">
      <div class="section-head">
        <h2>Prestaciones por obra social</h2>
      </div>
      <div class="report-controls">
        <label class="field">
          <span class="field-label">Mes</span>
          <MonthField class="month-field" value={choice.month} onValue={(month) => setChoice((current) => ({ ...current, month }))} />
        </label>
        {!ownOnly && (
          <label class="field">
            <span class="field-label">Profesional</span>
            <select
              value={choice.professionalId}
              onChange={(event) => setChoice({ ...choice, professionalId: event.currentTarget.value })}
            >
              <option value="">Todos</option>
              {sorted.map((professional) => (
                <option key={professional.id} value={professional.id}>
                  {professional.lastName ?? ''}, {professional.firstName ?? ''}
                </option>
              ))}
            </select>
          </label>
        )}
        <label class="check">
          <input
            type="checkbox"
            checked={choice.includeAbsent}
            onChange={(event) => setChoice({ ...choice, includeAbsent: event.currentTarget.checked })}
          />
          Incluir ausentes
        </label>
        <span class="report-actions">
          <button type="button" disabled={!ready || exporting} onClick={exportFile}>
            {exporting ? 'Exportando…' : 'Exportar…'}
          </button>
          <button type="button" class="print-button" disabled={!ready} onClick={() => window.print()}>
            🖨 Imprimir
          </button>
        </span>
      </div>
      {ownOnly && <p class="muted small own-only">Solo se muestran tus prestaciones.</p>}
      {failure && <p class="error">{failure}</p>}
      {report && <ReportBody report={report} />}
      {report && <ReportSheet practiceName={practiceName} report={report} />}
    </div>
  );
}

function ReportBody({ report }: { report: InsurerReportData }) {
  if (report.insurers.length === 0) {
    return (
      <p class="muted report-empty">
        No hay prestaciones {report.includeAbsent ? 'ni ausencias ' : ''}en {report.monthLabel}.
      </p>
    );
  }
  return (
    <>
      <p class="report-total">
        <strong>{monthHeading(report)}</strong> · {totalLine(report)}
      </p>
      {report.insurers.map((block) => (
        <ReportBlockView key={block.insurerId ?? ''} block={block} />
      ))}
    </>
  );
}

function ReportBlockView({ block }: { block: InsurerReportBlock }) {
  return (
    <section class="report-block" data-insurer={block.insurerId ?? ''}>
      <h3>{block.name}</h3>
      <div class="table-wrap">
        <table class="table report-table">
          <thead>
            <tr>
              {REPORT_COLUMNS.map((column) => (
                <th key={column} class={column === 'Copago' ? 'num' : undefined}>
                  {column}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {block.rows.map((row) => (
              <tr key={row.id}>
                <td class="nowrap">{row.date}</td>
                <td class="nowrap">{row.time}</td>
                <td>{row.patient}</td>
                <td class="nowrap">{row.dni}</td>
                <td>{row.plan}</td>
                <td>{row.memberNumber}</td>
                <td>{row.type}</td>
                <td>{row.professional}</td>
                <td class="nowrap">{row.status}</td>
                <td class="num nowrap">{money(row.copay)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p class="report-foot">{blockFoot(block)}</p>
    </section>
  );
}
